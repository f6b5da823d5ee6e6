/*
 * Closes a worker mission by checking what it left in the project folder and telling the result in
 * the chat, on the progress bar and in the activity log. The work splits by project kind: one that
 * is not Swift/Xcode is judged by worker and build counts alone, while a Swift one goes through a
 * build, a smoke audit, retries if needed and a written project summary, in that order. The build
 * verdict, the audit and a growing note carry each step's outcome to the later branches. Delivery
 * is awaited only on endings that report success; incomplete, cancelled and failed-build endings
 * return before it.
 */
#include "services/engine/runs/HyperMissionVerification.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/RunBuildState.h"
#include "services/engine/runs/RunParts.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/common/ToolResultReading.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ImplementationGate.h"
#include "services/engine/loop/TerminalStreamingScope.h"
#include "services/engine/missions/CloudDelivery.h"
#include "services/foundation/PlatformWords.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// The bar stands here while the checks run and stays here on an incomplete ending. The full 1.0 is
// set only together with the "Complete" phase, so a full bar does not appear for a mission that
// was found incomplete.
constexpr double kVerifyFraction = 0.95;
constexpr int kImplementationAttempts = 3;
// The build output is cut twice: a short piece for the activity log, and a longer one for the chat
// message of a failed build, where the user needs to see the errors.
constexpr qsizetype kBuildLogCharacters = 300;
constexpr qsizetype kBuildFailureCharacters = 1500;

const QString kCompletePhase = QStringLiteral("Complete");

void verifyProgress(const RunParts& parts, double fraction, const QString& phase, const QString& detail)
{
    // The model name already on the bar is passed back in, so a change of phase does not replace
    // it.
    parts.progress.apply(fraction, phase, detail, parts.live.jobProgress().modelName);
}

void verifySay(const RunParts& parts, const QString& text)
{
    parts.sessions.appendAppMessage(text);
}

// The verification's word that the mission did not deliver a working project.
void verifySayFailed(const RunParts& parts, const QString& text)
{
    parts.sessions.appendAppFailure(text);
}

// Plain substring tests, in this order: a "project.yml" in the folder, then the words of
// the request ("tone" counts inside "milestone" too).
bool isSwiftProject(const QString& projectRoot, const QString& lowerPrompt)
{
    return QFileInfo(QDir(projectRoot).filePath(QStringLiteral("project.yml"))).isFile()
        || lowerPrompt.contains(QLatin1String("swift")) || lowerPrompt.contains(QLatin1String("xcode"))
        || lowerPrompt.contains(QLatin1String("tone"));
}

// The implementation retries run on the active profile; with no registry bound there is
// none, and the retries themselves do nothing.
ModelProfile retryProfile(const RunParts& parts)
{
    if (const ModelRegistry* registry = parts.registry())
        return registry->activeProfile();
    // A filled-in profile with a new id on each call, so the caller needs no separate path for a
    // missing registry.
    ModelProfile local;
    local.id = QUuid::createUuid();
    local.name = QStringLiteral("Local");
    local.modelID = QStringLiteral("local");
    local.provider = AIProviderKind::openAICompatible;
    local.fallbackProvider = AIProviderKind::openAICompatible;
    local.smartRoute = false;
    return local;
}

// Whether the request asks for the app to be made or changed (a build, a scaffold, a
// feature, a fix), which only a functional app answers.
bool asksToImplement(const ParsedUserJob& job)
{
    using Action = ParsedUserJob::PrimaryAction;
    const Action action = job.primaryAction;
    return action == Action::build || action == Action::scaffold || action == Action::addFeature
        || action == Action::fix;
}

QString placeholderShellMessage(const QString& projectRoot, const QStringList& issues, const QString& summaryAndNote)
{
    // One bullet for each issue, joined by line breaks. An empty list joins to an empty string,
    // and the "Smoke issues:" heading then stands with nothing under it.
    QStringList lines;
    for (const QString& issue : issues)
        lines.append(QStringLiteral("• ") + issue);
    return QStringLiteral("⚠️ **Ruvev Odiz finished but app is not functional** — still a placeholder shell.\n\n"
                          "Smoke issues:\n")
        + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + summaryAndNote + QStringLiteral("\n\nProject: `")
        + projectRoot + QStringLiteral("` — ask DUZIVE to implement features from Docs/ or retry the build.");
}

// A project that is no Swift/Xcode project: only the report and the delivery.
QCoro::Task<void> verifyOtherProject(const RunParts& parts, const RunBuildState& builds,
                                     HyperMissionVerification::MissionEnd end,
                                     QString summary, HyperMissionVerification::Delivery deliver)
{
    // Tested first, because the branches below all claim success and deliver. Without a finished
    // worker the mission ends as incomplete and nothing is delivered.
    if (end.workersDone == 0) {
        HyperMissionVerification::reportIncomplete(parts, summary);
        co_return;
    }
    // A successful build among those the workers ran outweighs failed workers. With 4 done, 1
    // failed and 1 good build the chat tells of the build; with no good build the same counts fall
    // through to the general ending, "4 workers done, 1 failed".
    if (end.workersFailed >= 1 && builds.stats().buildsSucceeded >= 1) {
        verifySay(parts, QStringLiteral("✅ **Build succeeded ") + PlatformWords::onThisMachine() + QStringLiteral("** — ") + QString::number(end.workersDone)
                              + QStringLiteral(" workers done, ") + QString::number(end.workersFailed)
                              + QStringLiteral(" AI slices failed (Ollama offline)."));
        verifyProgress(parts, 1.0, kCompletePhase, summary);
        co_await deliver(end.projectRoot, QStringLiteral("Build succeeded"));
        co_return;
    }
    verifyProgress(parts, 1.0, kCompletePhase, summary);
    verifySay(parts, QStringLiteral("✅ **Ruvev Odiz complete** — ") + summary);
    co_await deliver(end.projectRoot, QStringLiteral("Workers finished"));
}

} // namespace

namespace HyperMissionVerification {

QString countsText(int done, int failed, const QString& doneWord)
{
    // The word is appended as it is, so it must bring its own leading space: 5 and " workers done"
    // give "5 workers done", and a failed count of 0 adds nothing.
    QString text = QString::number(done) + doneWord;
    if (failed > 0)
        text += QStringLiteral(", ") + QString::number(failed) + QStringLiteral(" failed");
    return text;
}

void reportIncomplete(const RunParts& parts, const QString& summary)
{
    verifyProgress(parts, kVerifyFraction, QStringLiteral("Incomplete"), summary);
    verifySayFailed(parts, QStringLiteral("⚠️ **Ruvev Odiz incomplete** — ") + summary);
}

Delivery cloudDelivery(const RunParts& parts)
{
    // The parts live as long as their owner (the engine); the delivery may run later.
    const QPointer<QObject> owner(&parts.owner);
    const RunParts* const target = &parts;
    // The captures live in the closure and not in the coroutine's frame, so reading them after a
    // suspension would need the Delivery to be still alive. The verification holds it as its own
    // parameter while it awaits the task.
    return [owner, target](QString projectRoot, QString reason) -> QCoro::Task<void> {
        // Must come before the first use of `target`, a plain pointer that is valid only while the
        // owner exists.
        if (!owner)
            co_return;
        ChatSessionController& sessions = target->sessions;
        co_await CloudDelivery::deliverCloudProjectAfterWork(
            {target->live, target->activity, target->progress,
             [&sessions](const QString& text, ChatFailureKind failure) { sessions.appendAppMessage(text, failure); }, target->hostServices, *owner},
            std::move(projectRoot), std::move(reason));
    };
}

QCoro::Task<void> verifyHyperMission(const RunParts& parts, const RunBuildState& builds,
                                     const ForegroundRunner& foreground, MissionEnd end, CancelToken cancel,
                                     Delivery deliver)
{
    const QPointer<QObject> self(&parts.owner);
    // A reference into `end`, which is taken by value and so lives in the coroutine's frame across
    // every suspension below. Work handed to runBlocking copies the path instead.
    const QString& root = end.projectRoot;
    const RequestReading reading = RequestReading::of(end.taskPrompt, root, end.reading ? &*end.reading : nullptr);
    const QString& lower = reading.lower;
    parts.activity.appendHyperLog(QStringLiteral("Mission complete — verifying build…"));
    verifyProgress(parts, kVerifyFraction, QStringLiteral("Hyper verify"),
                   QStringLiteral("Running xcodebuild if Swift project…"));
    const QString summary = countsText(end.workersDone, end.workersFailed, QStringLiteral(" workers done"));
    if (!isSwiftProject(root, lower)) {
        co_await verifyOtherProject(parts, builds, end, summary, std::move(deliver));
        co_return;
    }
    // Copied before the build starts, so switching the active profile during the build does not
    // change what the retries run on.
    const ModelProfile profile = retryProfile(parts);

    parts.activity.appendHyperLog(QStringLiteral("Swift/Xcode project detected — xcodebuild verify"));
    TerminalStreamingScope streaming(parts.owner, parts.agentLoop.observer());
    const QVariantMap args{{QStringLiteral("path"), root}, {QStringLiteral("project_type"), QStringLiteral("xcode_swift")}};
    // Everything the call needs is copied into the lambda, and the origin is read now, not when
    // the call runs. The token goes on into the tool context, so a Stop is visible to the build
    // tool while it works.
    auto build = [args, root, origin = foreground.origin()](const CancelToken& token) {
        return ToolExecutor::call(QString(ProjectTools::buildProject), args, root, ToolContext{QString(), token, {}, origin});
    };
    const ToolResult built = co_await runBlocking(&parts.owner, std::move(build), cancel);
    if (cancel.isCancelled())
        co_return;
    const QString& result = built.text;
    parts.activity.appendHyperLog(Text::prefix(result, kBuildLogCharacters));
    // The build's own verdict; a call that ran no build (a refusal) gives none.
    // A build that cannot run on this system is neither: it is not built here.
    const std::optional<QString> notHere = built.ok ? ToolResultReading::notBuiltHere(built) : std::nullopt;
    // Three outcomes: true, false, or empty when there is nothing to judge. A build that cannot
    // run here leaves it empty, so `buildOK` is false and yet the failure branch further down is
    // not taken.
    const std::optional<bool> verdict = notHere ? std::nullopt : ToolResultReading::buildSucceeded(built);
    const bool buildOK = verdict == true;
    // Each part starts with its own separator because the note is appended straight to the counts,
    // as in "5 workers done · build OK".
    QString note = buildOK ? QStringLiteral(" · build OK")
        : notHere          ? QStringLiteral(" · not built here: ") + *notHere
                           : QStringLiteral(" · build check ran");

    auto auditRoot = [root] { return SmokeTestProtocol::audit(root); };
    SmokeTestProtocol::AuditResult audit = co_await runBlocking(&parts.owner, std::move(auditRoot));
    // The app must be implemented only when the request asked for one: a command or a
    // question run in the project leaves its sources as they were.
    if (!audit.isFunctional && !asksToImplement(reading.job)) {
        streaming.end();
        // This ending skips the project summary and the "smoke PASS" part, since the audit did not
        // pass; the note tells only about the build.
        verifyProgress(parts, 1.0, kCompletePhase, summary + note);
        verifySay(parts, QStringLiteral("✅ **Ruvev Odiz complete** — ") + summary + note);
        co_await deliver(root, QStringLiteral("Workers finished"));
        co_return;
    }
    if (!audit.isFunctional) {
        parts.activity.appendHyperLog(QStringLiteral("Smoke test failed — retrying implementation: ")
                                         + audit.issues.join(QStringLiteral("; ")));
        // The gate's last audit replaces the first one, so the test below judges the sources as
        // the retries left them.
        audit = co_await parts.agentLoop.implementationGate().retryImplementationUntilFunctional(
            root, end.taskPrompt, profile, kImplementationAttempts);
        // The owner may have gone during the retries, and `parts` may be used only while it
        // exists. This test therefore stands before anything that touches `parts`.
        if (!self)
            co_return;
        if (cancel.isCancelled())
            co_return;
    }

    // Reached only for requests that asked for an implementation, after the retries are used up.
    // The bar stays short of full and nothing is delivered.
    if (!audit.isFunctional) {
        verifyProgress(parts, kVerifyFraction, QStringLiteral("Incomplete"),
                       QStringLiteral("Placeholder shell — implementation gate failed"));
        verifySayFailed(parts, placeholderShellMessage(root, audit.issues, summary + note));
        streaming.end();
        co_return;
    }

    // Written once the audit passes and before the build verdict is looked at, so a functional app
    // gets its summary even when its build failed.
    auto writeSummary = [root, name = audit.name, kind = audit.kind] {
        DocumentationGenerator::writeProjectMarkdown(root, name, kind, std::nullopt);
    };
    co_await runBlocking(&parts.owner, std::move(writeSummary));
    note += QStringLiteral(" · smoke PASS");
    // An empty verdict does not equal false, so only a build that ran and failed stops here. A
    // refused call or a build not possible on this system goes on to the endings below.
    if (verdict == false) {
        verifySayFailed(parts, QStringLiteral("⚠️ Ruvev Odiz finished but build verify failed:\n")
                              + Text::prefix(result, kBuildFailureCharacters));
        streaming.end();
        co_return;
    }
    // Failed workers do not spoil a project that built and passed the audit, but the message names
    // them. With 4 done, 1 failed and a good build this branch is taken; with none failed the
    // general ending follows.
    if (buildOK && end.workersFailed >= 1) {
        verifySay(parts, QStringLiteral("✅ **") + LocalIntentRouter::directScaffoldLabel(lower)
                              + QStringLiteral(" build succeeded** — xcodebuild OK, smoke test passed. Some AI worker "
                                               "slices failed (Ollama offline); functional app verified ")
                              + PlatformWords::onThisMachine() + QStringLiteral("."));
        verifyProgress(parts, 1.0, kCompletePhase, summary + note);
        co_await deliver(root, QStringLiteral("Build verified"));
        streaming.end();
        co_return;
    }
    // Left for a good build without failed workers, or for no verdict at all. The latter can read
    // "4 workers done, 1 failed · build check ran · smoke PASS".
    streaming.end();
    verifyProgress(parts, 1.0, kCompletePhase, summary + note);
    verifySay(parts, QStringLiteral("✅ **Ruvev Odiz complete** — ") + summary + note);
    co_await deliver(root, QStringLiteral("Workers finished"));
}

} // namespace HyperMissionVerification
