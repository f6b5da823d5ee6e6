/*
 * Listens on the shared notification hub and turns service notices into feed rows, log blocks,
 * chat changes and restart requests. The hub has one signal for all names, so each connection
 * compares the posted name with its own before acting. The two bind calls are independent, each
 * guarded by its own flag, and put their connections in one list that the destructor disconnects.
 * Handlers use the live state and the recorder through references, so both must outlive this feed.
 */
#include "services/engine/live/ServiceNoticeFeed.h"

#include "platform/NotificationHub.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/account/AutoUpdateService.h"
#include "services/chat/ChatNotifications.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/foundation/PermissionWatcher.h"
#include "services/foundation/SecretRedactor.h"
#include "services/jobs/RestartResumeStore.h"
#include "services/workspace/WorkspaceStore.h"

#include <QPointer>

namespace {

// The log block shows at most this much of a service line's body.
constexpr qsizetype kServiceNoticeBodyCap = 800;

// A user-information value counts only when it is text.
std::optional<QString> serviceNoticeText(const QVariantMap& userInfo, const QString& key)
{
    const QVariant value = userInfo.value(key);
    // The exact type is tested because toString would also turn a number into text: a title sent
    // as the number 5 counts as missing. An empty string is still text and is returned as such.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A line that says how its step ended is a success or a failure; any other a status.
LiveActivityFeedKind serviceNoticeKind(const QVariantMap& userInfo)
{
    const QVariant succeeded = userInfo.value(QLatin1String(DistributionNotifications::logSucceeded));
    // A missing key yields an invalid variant, which is not a Bool either, so it ends up as a
    // plain status. So does an integer 1, although toBool would read it as true.
    if (succeeded.typeId() != QMetaType::Bool)
        return LiveActivityFeedKind::status;
    return succeeded.toBool() ? LiveActivityFeedKind::success : LiveActivityFeedKind::failure;
}

// Every notice adds a feed row; only one with a body adds a log block as well. Title "Build",
// detail "step 2" and body "ok" are logged as "[Build] step 2" with "ok" on the next line.
void serviceNoticeHandleLog(ActivityRecorder& activity, const QVariantMap& userInfo, const QString& defaultTitle)
{
    // The default stands in only for a title that is missing or not text; an empty title is kept.
    const QString title = serviceNoticeText(userInfo, QStringLiteral("title")).value_or(defaultTitle);
    const QString detail = serviceNoticeText(userInfo, QStringLiteral("detail")).value_or(QString());
    const QString body = serviceNoticeText(userInfo, QStringLiteral("body")).value_or(QString());
    activity.appendLiveFeed(serviceNoticeKind(userInfo), title, detail);
    if (body.isEmpty())
        return;
    // Redacted before the cut, so that a secret cut in half cannot slip past the mask.
    const QString shown = Text::prefix(SecretRedactor::redact(body), kServiceNoticeBodyCap);
    // The cap applies to the masked body alone, so the title and detail come on top of its 800
    // characters.
    activity.appendLog(QLatin1Char('[') + title + QStringLiteral("] ") + detail + QLatin1Char('\n') + shown);
}

} // namespace

ServiceNoticeFeed::ServiceNoticeFeed(const LiveState& live, ActivityRecorder& activity, ChatSide chat)
    : m_live(live), m_activity(activity), m_chat(std::move(chat))
{
}

ServiceNoticeFeed::~ServiceNoticeFeed()
{
    // The context object is declared last and so destroyed first, which would end these
    // connections too. Either way they are gone before the members the handlers use.
    for (const QMetaObject::Connection& observer : std::as_const(m_state.lifecycleObservers))
        QObject::disconnect(observer);
}

void ServiceNoticeFeed::bindDistributionNotifications()
{
    if (m_state.distributionNotificationsBound)
        return;
    m_state.distributionNotificationsBound = true;

    // Handlers are tied to this feed as their context: once it is gone they never run.
    auto observe = [this](const QString& name, std::function<void(const QVariantMap&)> handler) {
        // Each call makes a separate connection that owns its handler, so this binding adds four
        // to the observer count and every post on the hub is checked against each of the four
        // names.
        m_state.lifecycleObservers.append(QObject::connect(
            &NotificationHub::shared(), &NotificationHub::posted, &m_context,
            [name, handler = std::move(handler)](const QString& posted, const QVariantMap& userInfo) {
                if (posted == name)
                    handler(userInfo);
            }));
    };
    observe(QString::fromLatin1(DistributionNotifications::duziveDistributionLog),
            [this](const QVariantMap& userInfo) { serviceNoticeHandleLog(m_activity, userInfo, QStringLiteral("Distribution")); });
    observe(AutoUpdateService::logNotification,
            [this](const QVariantMap& userInfo) { serviceNoticeHandleLog(m_activity, userInfo, QStringLiteral("Auto-update")); });
    // The chat callbacks are called without a check, so the owner has to supply both: calling an
    // empty std::function throws.
    observe(QString::fromLatin1(ChatNotifications::duziveClearAllChats),
            [this](const QVariantMap&) { m_chat.clearAllChats(); });
    observe(QString::fromLatin1(PermissionWatcher::kDeploymentReady), [this](const QVariantMap& userInfo) {
        const auto text = serviceNoticeText(userInfo, QStringLiteral("message"));
        // There is no default wording here, unlike the log lines: a notice without a text message
        // adds nothing to the chat.
        if (!text)
            return;
        m_chat.appendAppMessage(*text);
    });
}

void ServiceNoticeFeed::bindRestartNotifications(WorkspaceStore* workspace)
{
    // A second observer would ask the restart question twice for one save.
    if (m_state.restartNotificationsBound)
        return;
    m_state.restartNotificationsBound = true;

    const QString name = QString::fromLatin1(DistributionNotifications::duziveSourceFileSaved);
    // The connection can outlive the workspace. The QPointer turns null when the workspace is
    // destroyed, and a null one passed in is fine as well; the request then goes out without a
    // root.
    const QPointer<WorkspaceStore> boundWorkspace(workspace);
    m_state.lifecycleObservers.append(QObject::connect(
        &NotificationHub::shared(), &NotificationHub::posted, &m_context,
        [this, name, boundWorkspace](const QString& posted, const QVariantMap& userInfo) {
            if (posted != name)
                return;
            const auto path = serviceNoticeText(userInfo, QStringLiteral("path"));
            // Only the wording falls back: a missing path reads "Saved source file in DUZIVE
            // source.", while the request below still receives the path as absent.
            const QString fileName = path ? PathText::lastComponent(*path) : QStringLiteral("source file");
            const QString reason = QStringLiteral("Saved ") + fileName + QStringLiteral(" in DUZIVE source.");
            const LiveState& live = m_live;
            // Read when the save is announced, not when the observer is bound, so the request
            // carries the prompts and task title of that moment.
            const RestartResumeStore::AgentState agent{live.queuedPrompt(), live.lastUserPrompt(), live.liveTaskTitle()};
            std::optional<QString> workspaceRoot;
            if (boundWorkspace && boundWorkspace->rootURL())
                workspaceRoot = boundWorkspace->rootURL()->toLocalFile();
            RestartResumeStore::shared().requestRestartIfNeeded(path, reason, agent, workspaceRoot);
        }));
}
