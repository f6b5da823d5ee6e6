#pragma once

#include "platform/HttpClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>

class CancelToken;

// The one form of a vendor-cloud request of the companion services: an API base with an
// endpoint path, a compact JSON body for a POST. Blocking: worker threads only.
namespace CloudRequest {

// The API bases of DuziveServerStore that may be sent `what`, something private to the
// user, in order: https, this machine or a base the user chose (PrivateDataDestination);
// the others are left out, and logged under `component`. Main thread.
QStringList privateDataBases(const QString& component, const QString& what);
// The same rule over a client's own list of bases.
QStringList privateDataBases(const QStringList& bases, const QString& component, const QString& what);

// base + path when that forms an http(s) URL; empty otherwise (the base is skipped).
QString endpoint(const QString& base, const QString& path);

// POST `body` as "application/json" to `url`.
HttpClient::Response postJson(const QString& url, const QJsonObject& body, std::chrono::milliseconds timeout,
                              const CancelToken* cancel);

// GET `url`.
HttpClient::Response get(const QString& url, std::chrono::milliseconds timeout, const CancelToken* cancel);

// A body that parses as one JSON object; empty otherwise.
QJsonObject objectOf(const QByteArray& body);

} // namespace CloudRequest
