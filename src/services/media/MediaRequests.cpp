/*
 * Sends the blocking GET and POST requests and posts the progress notices. getSync() and
 * postSync() both end in mediaRequest(), which checks the address, bounds the time-out and turns a
 * transport failure into an empty answer. postSyncWithProgress() wraps postSync() with a ticker
 * that re-arms itself while the calling thread waits; the ticker's mutex and done flag keep the
 * two sides in step.
 */
#include "services/media/MediaRequests.h"

#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/NotificationHub.h"
#include "platform/WorkPool.h"

#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace MediaGenerator {

namespace {

std::optional<HttpAnswer> mediaRequest(const QString& method, const QString& url, const QByteArray& body,
                                       double timeoutSeconds)
{
    if (!formsURL(url))
        return std::nullopt;
    HttpClient::Request request;
    request.method = method;
    request.url = url;
    request.body = body;
    if (method == QLatin1String("POST"))
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // NaN would pass through std::clamp unchanged, and converting it to an integer is undefined,
    // so a non-finite value becomes 60 s first. A time-out of 0 becomes 1 ms, and 100,000 s
    // becomes 86,400 s.
    const double seconds = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds, 0.001, 86'400.0) : 60.0;
    request.timeout = std::chrono::milliseconds(qint64(seconds * 1000));
    request.cancel = &WorkPool::shutdownToken();
    HttpClient::Response response = HttpClient::send(request);
    // An HTTP error such as 404 still counts as an answer, so callers have to check the status
    // themselves.
    if (response.error != HttpClient::TransportError::None || response.status == 0)
        return std::nullopt;
    return HttpAnswer{response.status, std::move(response.body)};
}

// The ticker of one waiting request. A tick reads `done` under the lock, so one that
// fires after the answer came posts nothing; the pending timer is dropped with it.
struct MediaProgressTicker {
    // Guards done and timer. The other fields are filled in before the first timer is armed and
    // only read after that.
    std::mutex mutex;
    bool done = false;
    std::shared_ptr<void> timer;
    qint64 startedMs = 0;
    double timeoutSeconds = 0;
    QString phase;
    QString baseDetail;
    double startFraction = 0;
    double endFraction = 0;
};

// Declared ahead because the tick and its scheduling call each other.
void scheduleMediaProgressTick(const std::shared_ptr<MediaProgressTicker>& ticker, std::chrono::milliseconds delay);

void mediaProgressTick(const std::shared_ptr<MediaProgressTicker>& ticker)
{
    // Held through the post as well, so the waiting request cannot return in the middle of a tick
    // and have its result overtaken by an older progress notice.
    std::lock_guard lock(ticker->mutex);
    if (ticker->done)
        return;
    const double elapsed = double(Clock::shared().monotonicMs() - ticker->startedMs) / 1000.0;
    // From 0.1 to 0.9 with a 200 s time-out, 50 s elapsed give a ratio of 0.25 and a fraction of
    // 0.3. The divisor is at least 1, which rules out division by zero, and the ratio stops at 1,
    // so the bar does not pass the end fraction.
    const double ratio = std::min(elapsed / std::max(ticker->timeoutSeconds, 1.0), 1.0);
    const double fraction
        = std::clamp(ticker->startFraction + (ticker->endFraction - ticker->startFraction) * ratio, 0.0, 1.0);
    postProgress(fraction, ticker->phase,
                 ticker->baseDetail + QStringLiteral(" · ") + elapsedText(qint64(elapsed))
                     + QStringLiteral(" elapsed"));
    // Re-arming happens under the same lock as the done check; otherwise a new timer could be
    // stored just after the request had dropped the old one.
    scheduleMediaProgressTick(ticker, std::chrono::milliseconds(2000));
}

// Call with the ticker's mutex held, since this replaces the timer. The callback shares ownership
// of the ticker, so a tick that fires late still has a mutex to lock.
void scheduleMediaProgressTick(const std::shared_ptr<MediaProgressTicker>& ticker, std::chrono::milliseconds delay)
{
    // Without a context the tick runs on the main thread, which only posts the notice.
    ticker->timer = Clock::shared().singleShot(delay, nullptr, [ticker] { mediaProgressTick(ticker); });
}

} // namespace

QString serverBase(const QString& address)
{
    qsizetype start = 0;
    qsizetype end = address.size();
    while (start < end && address.at(start) == QLatin1Char('/'))
        ++start;
    while (end > start && address.at(end - 1) == QLatin1Char('/'))
        --end;
    return address.mid(start, end - start);
}

bool formsURL(const QString& address)
{
    // Strict mode rejects a malformed address instead of repairing it. "localhost:7860" fails as
    // well, because "localhost" is read as the scheme.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

std::optional<HttpAnswer> getSync(const QString& url, double timeoutSeconds)
{
    return mediaRequest(QStringLiteral("GET"), url, {}, timeoutSeconds);
}

std::optional<HttpAnswer> postSync(const QString& url, const QByteArray& body, double timeoutSeconds)
{
    return mediaRequest(QStringLiteral("POST"), url, body, timeoutSeconds);
}

std::optional<HttpAnswer> postSyncWithProgress(const QString& url, const QByteArray& body, double timeoutSeconds,
                                               const QString& phase, const QString& baseDetail, double startFraction,
                                               double endFraction)
{
    auto ticker = std::make_shared<MediaProgressTicker>();
    ticker->startedMs = Clock::shared().monotonicMs();
    ticker->timeoutSeconds = timeoutSeconds;
    ticker->phase = phase;
    ticker->baseDetail = baseDetail;
    ticker->startFraction = startFraction;
    ticker->endFraction = endFraction;
    {
        std::lock_guard lock(ticker->mutex);
        scheduleMediaProgressTick(ticker, std::chrono::milliseconds(1500));
    }
    // The lock is free during the request: ticks need it, and holding it would block the main
    // thread until the answer came.
    std::optional<HttpAnswer> answer = postSync(url, body, timeoutSeconds);
    std::lock_guard lock(ticker->mutex);
    ticker->done = true;
    ticker->timer.reset();
    return answer;
}

void postProgress(double fraction, const QString& phase, const QString& detail)
{
    // The job-progress notice the agent's progress bar follows (the jobs area names it;
    // media sits below jobs, so the name is written here).
    NotificationHub::shared().post(QStringLiteral("duzive.jobProgress.updated"),
                                   QVariantMap{{QStringLiteral("fraction"), fraction},
                                               {QStringLiteral("phase"), phase},
                                               {QStringLiteral("detail"), detail},
                                               {QStringLiteral("model"), QString()}});
}

void postFailed(const QString& failureText)
{
    QString reason = failureText.section(QLatin1Char('\n'), 0, 0).trimmed();
    // The marks are tried in this order, with a trim after each so that a space cannot hide the
    // next. "❌ ⚠️ Down" becomes "Down", while "⚠️ ❌ Down" keeps its second mark.
    for (const QString& mark : {QStringLiteral("❌"), QStringLiteral("⚠️")}) {
        if (reason.startsWith(mark))
            reason = reason.mid(mark.size()).trimmed();
    }
    postProgress(1.0, QStringLiteral("Failed"), reason);
}

QString answerSeen(const std::optional<HttpAnswer>& answer)
{
    return answer ? QStringLiteral("HTTP ") + QString::number(answer->status) : QStringLiteral("no answer");
}

QString elapsedText(qint64 seconds)
{
    if (seconds < 60)
        return QString::number(seconds) + QLatin1Char('s');
    // There is no hour step: 125 gives "2m 5s" and 3,600 gives "60m 0s".
    return QString::number(seconds / 60) + QStringLiteral("m ") + QString::number(seconds % 60) + QLatin1Char('s');
}

} // namespace MediaGenerator
