#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The blocking HTTP requests every media client speaks to its server with, and the
// progress notification the image work moves the agent's progress bar with. Worker
// threads only: each request blocks until its answer or its time-out. Quitting the
// application ends a request at once; stopping a run does not.
namespace MediaGenerator {

// Any HTTP answer, whatever its status; an empty body is still an answer.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// Whether `address` is an http or https URL with a host (the media servers are nothing
// else; a file or other scheme is never fetched).
bool formsURL(const QString& address);

// A server address as the clients append paths to it: without "/" at either end.
QString serverBase(const QString& address);

// None when no answer came (an address that is no URL, a refused connection, the
// time-out, quitting).
std::optional<HttpAnswer> getSync(const QString& url, double timeoutSeconds);
// What a request saw, for a message: "HTTP <status>", or "no answer".
QString answerSeen(const std::optional<HttpAnswer>& answer);
// A JSON body, sent unchanged.
std::optional<HttpAnswer> postSync(const QString& url, const QByteArray& body, double timeoutSeconds);
// postSync() that, while it waits, reports progress from `startFraction` towards
// `endFraction` as the time-out runs down: 1.5 s after the start, then every 2 s, with
// "<baseDetail> · <elapsed> elapsed". Nothing is reported once the answer is in.
std::optional<HttpAnswer> postSyncWithProgress(const QString& url, const QByteArray& body, double timeoutSeconds,
                                               const QString& phase, const QString& baseDetail, double startFraction,
                                               double endFraction);

// "duzive.jobProgress.updated" with the fraction, phase and detail, and no model name.
void postProgress(double fraction, const QString& phase, const QString& detail);
// Ends the progress of a media job that failed: phase "Failed" at 100 %, with the first
// line of the failure text as its detail, so that no earlier step's percentage stays up.
void postFailed(const QString& failureText);

// "42s" below a minute, else "3m 5s".
QString elapsedText(qint64 seconds);

} // namespace MediaGenerator
