// The foreground routes answered on this machine alone: system knowledge, instant and
// project-status replies, launching an existing app and scaffolding from a template.

#include "services/engine/runs/ForegroundLocalRoutes.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/ai/AIEndpoints.h"
#include "services/chat/ChatSelfLearnStore.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/runs/ForegroundParts.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/foundation/PlatformWords.h"
#include "services/projects/ProjectReadiness.h"
#include "services/routing/InfoQueryRouter.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterScaffoldPlans.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"

#include <QPointer>

namespace ForegroundLocalRoutes {

namespace {

// Caps how much of the prompt the activity entry of an info reply shows, in characters.
constexpr qsizetype kLocalRouteInfoDetailLength = 40;

QString localRouteIcon(bool success)
{
    return success ? QStringLiteral("checkmark.circle") : QStringLiteral("xmark.circle.fill");
}

// Sends a progress step under the run's model name. The fraction runs from 0 to 1, and the routes
// here end on 1.0 for failures too, so the phase text tells the outcomes apart.
void localRouteProgress(const ForegroundParts& parts, const ForegroundRun& run, double fraction, const QString& phase,
                        const QString& detail)
{
    parts.progress.apply(fraction, phase, detail, run.profile.name);
}

// The folder "run it" launches: the run's folder when it holds an Xcode project, else
// the newest runnable project on disk, else the run's folder as it is.
QString localRouteRunTarget(const QString& root)
{
    // An empty root skips the project check. If the disk search finds nothing either, that empty
    // root is what comes back.
    if (!root.isEmpty() && LocalIntentRouter::hasRealXcodeProject(root))
        return root;
    return LocalIntentRouter::preferredRunTargetFromDisk().value_or(root);
}

} // namespace

// The coroutine takes a pointer and a shared pointer because its frame must last across a
// suspension. The shared pointer keeps the run alive, while the parts stay valid only as long as
// their owner does, which the guard checks.
QCoro::Task<bool> informationReply(const ForegroundParts* parts, std::shared_ptr<ForegroundRun> run)
{
    const QPointer<QObject> self(&parts->owner);
    ModelRegistry* registry = parts->registry();
    // Without a registry the route declines and leaves the run untouched, so another route can
    // still take it.
    if (!registry)
        co_return false;
    const std::optional<QString> reply = co_await InfoQueryRouter::reply(run->prompt, run->profile, registry, run->mode);
    // The guard is tested before the parts are used again. False therefore covers both "no answer"
    // and "owner gone", so a caller must check the owner itself before going on.
    if (!self || !reply)
        co_return false;
    parts->activity.pushThinking(QStringLiteral("Answered from system knowledge (no AI wait)"), AgentThinkingLineKind::planning);
    parts->sessions.appendAppMessage(*reply);
    parts->activity.logActivity(QStringLiteral("info.circle"), QStringLiteral("Info reply"),
                                   Text::prefix(run->prompt, kLocalRouteInfoDetailLength));
    localRouteProgress(*parts, *run, 1.0, QStringLiteral("Complete"), QStringLiteral("Instant info"));
    co_return true;
}

// Runs without suspending, so plain references are enough and no owner check is needed. When there
// is no reply, nothing has been shown, logged or changed.
bool instantReply(const ForegroundParts& parts, ForegroundRun& run)
{
    const std::optional<QString> reply = LocalIntentRouter::instantReply(run.prompt);
    if (!reply)
        return false;
    parts.sessions.appendAppMessage(*reply);
    parts.activity.logActivity(QStringLiteral("bubble.left.fill"), QStringLiteral("Reply"), QStringLiteral("Instant"));
    // Only casual chat is recorded for learning; other instant replies are shown and logged but
    // leave no record.
    if (LocalIntentRouter::looksLikeCasualChat(run.lower))
        ChatSelfLearnStore::record(run.prompt, QStringLiteral("chat"), true, QStringLiteral("casual"));
    localRouteProgress(parts, run, 1.0, QStringLiteral("Complete"), QStringLiteral("Instant reply"));
    return true;
}

// Settles on a folder, runs the local plan there and turns its result into the chat answer, the
// log entry and the run's outcome.
QCoro::Task<void> runOrLaunch(const ForegroundParts* parts, std::shared_ptr<ForegroundRun> run)
{
    const QPointer<QObject> self(&parts->owner);
    LocalIntentRouter::logIntentRoute(QStringLiteral("runNow.runOnlyLocal"), run->prompt);
    parts->activity.pushThinking(QStringLiteral("Run/launch — local tools only (no AI)"), AgentThinkingLineKind::action);
    localRouteProgress(*parts, *run, 0.15, QStringLiteral("Launching"), QStringLiteral("Run it — no model wait"));

    // Chosen before the await and kept in the frame, so the plan and the later log entry name the
    // same folder.
    const QString target = localRouteRunTarget(run->root);
    const std::optional<ToolResult> summary =
        co_await parts->agentLoop.localPlans().executeLocalPlan(run->prompt, target, std::nullopt, true, run->attachments, run->inferred);
    if (!self)
        co_return;
    // No result means the plan never gave an outcome, and this ends as "Failed". A launch that ran
    // but did not succeed carries its own text and ends as "Incomplete" below.
    if (!summary) {
        parts->sessions.appendAppFailure(
            QStringLiteral("❌ Could not run — no `.xcodeproj` found to launch.\n\nOpen "
                           "**Repositories** and pick a project (e.g. RovevovovareRurEvirori), "
                           "then say **run it** again."));
        localRouteProgress(*parts, *run, 1.0, QStringLiteral("Failed"), QStringLiteral("No runnable project"));
        run->failed = true;
        co_return;
    }
    const bool success = summary->ok;
    run->resultText = summary->text;
    parts->sessions.appendToolAnswer(*summary);
    parts->activity.logActivity(localRouteIcon(success), QStringLiteral("Launch"), PathText::lastComponent(target));
    localRouteProgress(*parts, *run, 1.0, success ? QStringLiteral("Complete") : QStringLiteral("Incomplete"),
                       QStringLiteral("App launch"));
    run->failed = !success;
}

// Asks for a reply from the prompt and the run's folder. Without one it returns false before
// touching the chat, the log or the progress, so the run can go on elsewhere.
bool projectStatus(const ForegroundParts& parts, ForegroundRun& run)
{
    const std::optional<QString> reply = ProjectBuildStatus::instantReply(run.prompt, run.root);
    if (!reply)
        return false;
    parts.sessions.appendAppMessage(*reply);
    parts.activity.logActivity(QStringLiteral("checkmark.seal"), QStringLiteral("Project status"), QStringLiteral("Instant"));
    localRouteProgress(parts, run, 1.0, QStringLiteral("Complete"), QStringLiteral("Project check"));
    return true;
}

// Announces the scaffold, runs the local plan and reports its result. When the plan returns
// nothing, it checks whether Ollama answers, only to word the failure message.
QCoro::Task<void> directScaffold(const ForegroundParts* parts, std::shared_ptr<ForegroundRun> run)
{
    const QPointer<QObject> self(&parts->owner);
    // This reference points into the run and is read again after the await. It stays valid because
    // the frame holds the run's shared pointer.
    const MasterTaskIntent& intent = run->reading.intent;
    LocalIntentRouter::logIntentRoute(QStringLiteral("runNow.directScaffoldFirst"), run->prompt);
    for (const QString& note : LocalIntentRouter::scaffoldArchitectureNotes(run->lower))
        parts->activity.appendThought(note, AgentThoughtPhase::reasoning);
    // The announcement goes out before the plan starts, so the chat shows it above the tool
    // answer.
    parts->sessions.appendAppMessage(intent.chatAnnouncement());
    const QString status = intent.userFacingStatus();
    localRouteProgress(*parts, *run, 0.08, QStringLiteral("Scaffolding"), status);
    parts->activity.pushThinking(QStringLiteral("Direct scaffold — ") + status + QStringLiteral(" (local tools only, no Ollama wait)"),
                                    AgentThinkingLineKind::action);

    const std::optional<ToolResult> summary =
        co_await parts->agentLoop.localPlans().executeLocalPlan(run->prompt, run->root, std::nullopt, true, run->attachments, run->inferred);
    if (!self)
        co_return;
    // A result ends the route here whether it succeeded or not; the message further down is only
    // for a plan that gave none.
    if (summary) {
        const bool success = summary->ok;
        run->resultText = summary->text;
        parts->sessions.appendToolAnswer(*summary);
        parts->activity.logActivity(localRouteIcon(success), QStringLiteral("Scaffold"), intent.kind.label);
        if (success)
            localRouteProgress(*parts, *run, 1.0, QStringLiteral("Complete"), QStringLiteral("Xcode project ready"));
        else
            localRouteProgress(*parts, *run, 1.0, QStringLiteral("Incomplete"), QStringLiteral("Scaffold incomplete"));
        run->failed = !success;
        co_return;
    }

    // Set before the next await, so the run already counts as failed if the owner goes away during
    // the server check and the coroutine returns early.
    run->failed = true;
    // Stays false when there is no registry to ask, and the offline paragraph is then added just
    // as for a server that did not answer.
    bool ollamaAnswered = false;
    if (QPointer<ModelRegistry> registry = parts->registry()) {
        // This second suspension needs its own owner check, since the one after the plan says
        // nothing about the time spent here.
        ollamaAnswered = co_await registry->anyOllamaReachable();
        if (!self)
            co_return;
    }
    QString message = QStringLiteral("❌ Direct scaffold did not run (local plan missing or blocked).\n\nTry: \"build an "
                                     "antivirus app for mac\" — no AI server required.");
    if (!ollamaAnswered)
        message += QStringLiteral("\n\nOllama at ") + AIClient::lanHostAddress()
            + QStringLiteral(" is offline — direct scaffolds still use xcodebuild ") + PlatformWords::onThisMachine()
            + QLatin1Char('.');
    // The run keeps the same text the chat shows, including the offline paragraph when it was
    // added, so this must follow the step that extends the message.
    run->resultText = message;
    parts->sessions.appendAppFailure(message);
    localRouteProgress(*parts, *run, 1.0, QStringLiteral("Failed"), QStringLiteral("Direct scaffold blocked"));
}

} // namespace ForegroundLocalRoutes
