#pragma once

#include "services/ai/FrontierProvider.h"

#include <QCoroTask>
#include <QString>

class CancelToken;
class QObject;

// "Test Frontier Key": one short chat with the provider the card shows, using what is
// typed, whether or not the remote provider is switched on. Nothing is stored.
namespace FrontierKeyTest {

struct Request {
    FrontierProvider provider = FrontierProvider::anthropic;
    QString baseURL;
    QString model;
    QString apiKey;

    bool operator==(const Request&) const = default;
};

// What the card's settings ask for now, with the key from its field.
Request current(const QString& apiKey);

// Blocking: "Set a base URL first." without a request when there is no base URL, else
// the smoke test's "✅ Connected — …" line, or "Failed: " and the error's description.
QString run(const Request& request, const CancelToken* cancel = nullptr);

// run() on the work pool. When `context` goes away meanwhile the result is dropped and
// the task unwinds.
QCoro::Task<QString> runTask(QObject* context, Request request);

} // namespace FrontierKeyTest
