#include "app/ScaffoldToolRulesWiring.h"

#include "platform/CancelToken.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>

namespace ScaffoldToolRulesWiring {

namespace {

// Starts a cloud call on the main thread, where the cloud project sync lives, and waits
// for its answer here on the tool's worker; a cancel ends the wait (the call finishes on
// its own), answering `fallback`.
template <typename T>
T scaffoldCloudOnMainThread(std::function<QCoro::Task<T>(CloudProjectSync&)> operation, const CancelToken* cancel,
                            T fallback)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return fallback;
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    // The sync is reached only on the main thread, so that it is also made there.
    QMetaObject::invokeMethod(
        application,
        [application, operation = std::move(operation), promise] {
            QCoro::connect(operation(CloudProjectSync::shared()), application,
                           [promise](const T& value) { promise->set_value(value); });
        },
        Qt::QueuedConnection);
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (cancel && cancel->isCancelled())
            return fallback;
    }
    return answer.get();
}

} // namespace

ScaffoldToolRules rules()
{
    ScaffoldToolRules rules;
    rules.wantsEditInPlaceOnly = &ParsedUserJob::wantsEditInPlaceOnly;
    rules.looksLikeRunOnlyIntent = &LocalIntentRouter::looksLikeRunOnlyIntentPublic;
    rules.createCloudProject = [](const QString& name, const QString& platform, const QString& projectId,
                                  const CancelToken* cancel) {
        scaffoldCloudOnMainThread<std::optional<CloudProjectCatalog::Project>>(
            [name, platform, projectId](CloudProjectSync& sync) { return sync.createProject(name, platform, projectId); },
            cancel, std::nullopt);
    };
    // Queued, not awaited: the push that follows is queued behind it on the same thread.
    rules.bindCloudTempRoot = [](const QString& projectId, const QString& tempRoot) {
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [projectId, tempRoot] { CloudProjectSync::shared().bindTempRoot(projectId, tempRoot); },
                Qt::AutoConnection);
    };
    rules.pushCloudSnapshot = [](const QString& projectId, const QString& tempRoot, const CancelToken* cancel) {
        return scaffoldCloudOnMainThread<bool>(
            [projectId, tempRoot](CloudProjectSync& sync) { return sync.pushFullSnapshot(projectId, tempRoot); }, cancel,
            false);
    };
    return rules;
}

} // namespace ScaffoldToolRulesWiring
