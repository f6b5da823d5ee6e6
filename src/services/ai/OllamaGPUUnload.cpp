/*
 * Asks the known endpoints which models they hold and requests their unloading one at a time,
 * counting the accepted requests for a summary line. unloadAllBlocking() runs that work on the
 * pool and waits for it up to a limit. The two threads share a Box, which carries the summary one
 * way and the cancellation the other.
 */
#include "services/ai/OllamaGPUUnload.h"

#include "platform/CancelToken.h"
#include "platform/WorkPool.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/AIHttp.h"
#include "services/ai/OllamaEndpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <condition_variable>
#include <mutex>

namespace OllamaGPUUnload {

namespace {

using namespace std::chrono_literals;

const QString kTimedOut = QStringLiteral("GPU unload timed out");

} // namespace

QStringList runningModels(const QString& base, const CancelToken* cancel)
{
    const auto url = AIClient::endpointURL(base, QStringLiteral("/api/ps"));
    if (!url)
        return {};
    const HttpClient::Response response = AIClient::get(*url, 8s, cancel);
    if (response.error != HttpClient::TransportError::None || response.status != 200)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonValue models = document.object().value(QStringLiteral("models"));
    if (!models.isArray())
        return {};
    QStringList names;
    // One entry that is not an object voids the whole reply, including the names gathered before
    // it.
    for (const QJsonValue& model : models.toArray()) {
        if (!model.isObject())
            return {};
        const QJsonValue name = model.toObject().value(QStringLiteral("name"));
        if (name.isString())
            names.append(name.toString());
    }
    return names;
}

bool unload(const QString& model, const QString& base, const CancelToken* cancel)
{
    // A keep_alive of 0 tells Ollama to drop the model as soon as this request is done.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("model"), model},
                                                      {QStringLiteral("prompt"), QString()},
                                                      {QStringLiteral("keep_alive"), 0}})
                                .toJson(QJsonDocument::Compact);
    // The chat path is a second try, used when the first did not come back with status 200.
    for (const QString& path : {QStringLiteral("/api/generate"), QStringLiteral("/api/chat")}) {
        const auto url = AIClient::endpointURL(base, path);
        if (!url)
            continue;
        const HttpClient::Response response = AIClient::postJson(*url, body, 15s, cancel);
        if (response.error == HttpClient::TransportError::None && response.status == 200)
            return true;
    }
    return false;
}

QString unloadAll(const CancelToken* cancel)
{
    QStringList lines;
    // The local-network address goes in as the primary as well; the chain drops the repetition, so
    // that host is asked once.
    for (const QString& endpoint : AIClient::ollamaEndpointChain(AIClient::lanOllamaBaseURL())) {
        int count = 0;
        for (const QString& model : runningModels(endpoint, cancel))
            count += unload(model, endpoint, cancel) ? 1 : 0;
        // Endpoints where nothing was unloaded stay out of the summary. Two accepted requests read
        // "2 model(s) @ " and the host, or the whole endpoint when no host can be parsed from it.
        if (count > 0) {
            const QString host = QUrl(endpoint).host();
            lines.append(QStringLiteral("%1 model(s) @ %2").arg(count).arg(host.isEmpty() ? endpoint : host));
        }
    }
    return lines.isEmpty() ? QStringLiteral("No Ollama models were loaded")
                           : lines.join(QStringLiteral(" · "));
}

QString unloadAllBlocking(double timeoutSeconds)
{
    // Owned jointly by the waiting caller and the job: after a time-out the caller returns while
    // the job may still be about to write its summary here.
    struct Box {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<QString> summary;
        CancelToken cancel;
    };
    auto box = std::make_shared<Box>();
    // On the pool, not a thread of its own: after a time-out the requests are cancelled
    // and the application's shutdown waits for them to end.
    [[maybe_unused]] const auto future = WorkPool::run([box] {
        // Passes a shutdown of the pool on to this job's own token, so the requests in progress
        // end in that case too.
        const CancelCallbackScope stopAtShutdown(&WorkPool::shutdownToken(), [box] { box->cancel.cancel(); });
        // Runs before the lock is taken. Holding the mutex during the requests would keep the
        // waiting caller from returning at its time limit.
        const QString summary = unloadAll(&box->cancel);
        std::lock_guard lock(box->mutex);
        box->summary = summary;
        box->done.notify_all();
    });

    std::unique_lock lock(box->mutex);
    // A negative limit counts as 0, and 2.5 seconds become 2500 ms.
    const auto limit = std::chrono::milliseconds(qint64(std::max(0.0, timeoutSeconds) * 1000));
    // The predicate covers a job that finished before the wait began, as well as spurious
    // wake-ups.
    if (box->done.wait_for(lock, limit, [&] { return box->summary.has_value(); }))
        return *box->summary;
    // The job needs this mutex to store its summary, so it is given up before the cancel.
    lock.unlock();
    // At shutdown nothing may keep running behind our back: end the requests now.
    box->cancel.cancel();
    return kTimedOut;
}

} // namespace OllamaGPUUnload
