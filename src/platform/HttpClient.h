#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>

class CancelToken;

// Blocking HTTP on libcurl, for worker threads. Every request has a total time limit
// and may be ended at once through a cancel token.
namespace HttpClient {

enum class TransportError {
    None,
    ConnectionRefused,
    HostNotFound,
    TimedOut,
    ConnectionLost,
    Cancelled,
    Other,
};

// Only the caller's headers are sent (besides Host, Accept and Content-Length): no
// implicit Content-Type for a body and no "Expect: 100-continue".
struct Request {
    QString method = QStringLiteral("GET");
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(0)}; // 0: only the total limit
    const CancelToken* cancel = nullptr;
};

struct Response {
    TransportError error = TransportError::None;
    QString errorText;   // curl's description when error != None
    int status = 0;      // HTTP status; 0 when no answer came
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool ok() const { return error == TransportError::None && status >= 200 && status < 300; }
    // Case-insensitive; the last value when repeated.
    QByteArray header(const QByteArray& name) const;
};

Response send(const Request& request);

QString describe(TransportError error);

} // namespace HttpClient
