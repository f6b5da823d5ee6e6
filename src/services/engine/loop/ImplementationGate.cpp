/*
 * Drives the repair of generated projects: one coroutine decides whether a project needs it and
 * reports the outcome, the other alternates agent run, build and smoke audit. The audit result
 * links them: its issues go into the next prompt and, if the project still fails, into the chat
 * message. Audits, document reading, builds and the summary go through runBlocking, while log,
 * progress and chat calls are made by the coroutines themselves. The context object can be
 * destroyed while a coroutine waits, so a QPointer to it is checked after an agent run and after
 * the retries, before the stored references are used again.
 */
#include "services/engine/loop/ImplementationGate.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/engine/loop/ImplementationGateSettings.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/ImplementationMandate.h"
#include "services/engine/loop/TerminalStreamingScope.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/DocsToCodeApplicator.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

// The implementation gate: a generated project whose smoke audit still fails after a
// build run goes back to the agent with a mandatory prompt, is rebuilt and audited
// again, a bounded number of times.

namespace {

// Both callers allow this many attempts; the texts show it as "attempt a/3".
constexpr int kGateAttempts = 3;
constexpr int kGateDocsContextChars = 12000;
// Every attempt reports this same value; the count moves only in the text beside it.
constexpr double kGateProgress = 0.9;
constexpr qsizetype kGateHyperLogBuildChars = 400;

SmokeTestProtocol::AuditResult gateAudit(const QString& path)
{
    return SmokeTestProtocol::audit(path);
}

// Extra checklist that the retry prompt carries only for audits of kind "duzive_mobile". The
// socket address comes from the installation's setting; the rest reaches the model word for word,
// so an edit here changes what the agent is told to write.
QString gateCompanionBlock()
{
    const QString socket = ImplementationGateSettings::companionSyncSocketAddress.value();
    return QStringLiteral(
               "DUZIVEMobile iOS companion — MUST implement ALL of these Swift files in Sources/:\n"
               "• LinkManager.swift — 6-digit pairing code entry + username/password login\n"
               "• WebSocketClient.swift — connect to ")
        + socket
        + QStringLiteral(" (or /api/studio/sync pull/push)\n"
                         "• PairingView.swift — pairing code UI wired to LinkManager\n"
                         "• AgentActivityMirrorView.swift — live jobs, thoughts, status_line from desktop snapshot\n"
                         "• RemoteChatView.swift — send tasks to desktop DUZIVE\n"
                         "• VoiceInputService.swift — Speech framework mic → text into chat\n"
                         "• ProjectDashboardView.swift — list studio projects, model picker\n"
                         "• MainTabView.swift — TabView with Pairing | Activity | Chat | Projects tabs\n"
                         "• Split ContentView out of DUZIVEMobileApp.swift — remove ALL placeholder bootstrap text\n"
                         "• Info.plist keys: NSMicrophoneUsageDescription, NSSpeechRecognitionUsageDescription\n"
                         "• Run xcodegen generate && xcodebuild -scheme DUZIVEMobile until BUILD SUCCEEDED\n");
}

// Builds the text of one attempt, from general orders to specifics: fixed rules, feature
// checklist, companion block, document context, then the task and the issues of the latest audit.
// Between attempts only the attempt number and the audit differ.
QString gateRetryPrompt(int attempt, int maxAttempts, const QString& taskPrompt,
                        const SmokeTestProtocol::AuditResult& audit, const QString& context)
{
    // The bracket opened here is closed by the first character of the next literal, so attempt 2
    // of 3 reads "(attempt 2/3)".
    QString prompt = QStringLiteral("IMPLEMENTATION GATE — MANDATORY Swift code (attempt ") + QString::number(attempt)
        + QLatin1Char('/') + QString::number(maxAttempts);
    prompt += QStringLiteral(
        ")\n\nThe project still has a PLACEHOLDER SHELL or failed smoke test. You MUST:\n"
        "• Use write_file and edit_file to implement REAL Swift UI code in Sources/\n"
        "• NO more markdown docs, README updates, or ARCHITECTURE.md — Swift sources only\n"
        "• Replace any \"AI will implement features — placeholder bootstrap\" text with working UI\n");
    prompt += ImplementationMandate::implementationMandate(taskPrompt, audit);
    prompt += QLatin1Char('\n');
    if (audit.kind == QLatin1String("duzive_mobile"))
        prompt += gateCompanionBlock();
    prompt += QLatin1Char('\n');
    prompt += context;
    prompt += QStringLiteral("\n\nOriginal task: ") + taskPrompt;
    prompt += QStringLiteral("\n\nSmoke issues to fix: ") + audit.issues.join(QStringLiteral("; "));
    return prompt;
}

} // namespace

// Only references are stored: the gate owns none of these objects and must not be used after they
// are gone.
ImplementationGate::ImplementationGate(AgentLoop& loop)
    : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()), m_host(loop.host())
{
}

// The parameters are taken by value because the coroutine goes on after the caller's expression
// has ended; a reference to a temporary would dangle after the first suspension.
QCoro::Task<bool> ImplementationGate::ensureProjectFunctionalGate(QString projectRoot, QString taskPrompt,
                                                           ModelProfile profile)
{
    if (projectRoot.isEmpty())
        co_return true;
    // Only generated Xcode projects are gated; anything else passes untouched.
    if (!QFileInfo(QDir(projectRoot).filePath(QStringLiteral("project.yml"))).isFile())
        co_return true;
    // Becomes null when the context object is destroyed, which the plain reference held by the
    // gate cannot show.
    const QPointer<QObject> self(&m_context);
    const auto firstAudit = [projectRoot] { return gateAudit(projectRoot); };
    SmokeTestProtocol::AuditResult audit = co_await runBlocking(&m_context, firstAudit);
    // A project that passes here leaves at once, without a new summary. The summary is written
    // only when this audit failed and a later one passed.
    if (audit.isFunctional)
        co_return true;

    SmokeTestProtocol::AuditResult finalAudit
        = co_await retryImplementationUntilFunctional(projectRoot, taskPrompt, profile, kGateAttempts);
    // The retries can take long enough for the context to go away, and the lines below use the
    // context and the observer, so this check has to come first.
    if (!self)
        throw AwaitingObjectGone{};
    if (finalAudit.isFunctional) {
        const QString name = finalAudit.name;
        const QString kind = finalAudit.kind;
        // The lambda holds copies, so its work does not depend on this coroutine's locals.
        const auto writeSummary = [projectRoot, name, kind] {
            DocumentationGenerator::writeProjectMarkdown(projectRoot, name, kind, std::nullopt);
        };
        co_await runBlocking(&m_context, writeSummary);
        co_return true;
    }

    QStringList issueLines;
    for (const QString& issue : finalAudit.issues)
        issueLines.append(QStringLiteral("• ") + issue);
    const QString incomplete = QStringLiteral("⚠️ **Implementation incomplete** — smoke test still fails after retries:\n")
        + issueLines.join(QLatin1Char('\n')) + QStringLiteral("\n\nProject: `") + projectRoot
        + QStringLiteral("`\nOpen the project and ask DUZIVE to finish implementation, or retry the build task.");
    // The message kind is worked out from the finished text, so a change to the wording above may
    // change how the message is classified.
    m_observer.appendChatMessage(ChatMessageRole::assistant, incomplete, ChatFailureNotice::failureKind(incomplete));
    co_return false;
}

// Each round gives the last audit to the agent, builds, and audits again. It ends on a passing
// audit, a stop, a fatal workspace block or the last attempt. After a stop or a block the returned
// audit is the one from before that round: a stop during attempt 2 returns the issues found after
// attempt 1.
QCoro::Task<SmokeTestProtocol::AuditResult> ImplementationGate::retryImplementationUntilFunctional(QString projectRoot,
                                                                                            QString taskPrompt,
                                                                                            ModelProfile profile,
                                                                                            int maxAttempts)
{
    const QPointer<QObject> self(&m_context);
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const auto auditRoot = [root] { return gateAudit(root); };
    SmokeTestProtocol::AuditResult audit = co_await runBlocking(&m_context, auditRoot);
    // With no registry the failing audit goes back as it is, and the gate reports its issues in
    // the chat.
    if (audit.isFunctional || !m_host.registry())
        co_return audit;

    const auto bundle = [root] { return DocsToCodeApplicator::contextBundle(root, kGateDocsContextChars); };
    // Read once, ahead of the loop: documents that change during an attempt do not alter the
    // context of later prompts.
    const QString context = co_await runBlocking(&m_context, bundle);
    // The gate follows the foreground run: its stop ends the attempts as well.
    const CancelToken stop = m_host.runCancelToken(std::nullopt);

    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        const QString ofTotal = QString::number(attempt) + QLatin1Char('/') + QString::number(maxAttempts);
        m_observer.appendHyperLog(QStringLiteral("⚠️ Smoke test failed (attempt ") + ofTotal + QStringLiteral("): ")
                           + audit.issues.join(QStringLiteral("; ")),
                       true);
        m_observer.applyProgress(kGateProgress, QStringLiteral("Implementation gate"),
                      QStringLiteral("Writing Swift — attempt ") + ofTotal, profile.name);
        const QString prompt = gateRetryPrompt(attempt, maxAttempts, taskPrompt, audit, context);

        bool stopped = false;
        try {
            const std::optional<QString> loopRoot = root;
            // The reply text is dropped on purpose of the design below: an attempt is judged by
            // the files it leaves, through build and audit.
            QString reply = co_await m_loop.runLoop(prompt, loopRoot, AgentMode::fast, profile);
            Q_UNUSED(reply);
        } catch (const AwaitingObjectGone&) {
            // This handler has to stand before the catch-all, which would otherwise swallow the
            // exception and treat a vanished object like a failed attempt.
            throw;
        } catch (const AgentRunCancelled&) {
            // Only noted here, so that the check for a living context still comes before the
            // return.
            stopped = true;
        } catch (...) {
            // A failed attempt still gets its build and audit: the agent may have
            // written most of the sources before the model gave up.
        }
        // Still needed after the handlers: a run that ended normally or with some other exception
        // says nothing about whether the context survived it.
        if (!self)
            throw AwaitingObjectGone{};
        // Building and auditing again after the user pressed stop would undo the stop.
        if (stopped || stop.isCancelled())
            co_return audit;

        // Opened only after the agent run, so it spans the build and the audit that follows, and
        // is ended by hand before the next attempt begins.
        TerminalStreamingScope streaming(m_context, m_observer);
        const QVariantMap args{{QStringLiteral("path"), root}, {QStringLiteral("project_type"), QStringLiteral("xcode_swift")}};
        // The run origin is read while the lambda is created, not when the build starts, so the
        // build needs no access to the host.
        const auto build = [args, root, origin = m_host.runOrigin(std::nullopt)](const CancelToken& cancel) {
            return ToolExecutor::run(QString(ProjectTools::buildProject), args, root, ToolContext{QString(), cancel, {}, origin});
        };
        const QString result = co_await runBlocking(&m_context, build, stop);
        // Only the log entry is shortened; the test below reads the whole result.
        m_observer.appendHyperLog(Text::prefix(result, kGateHyperLogBuildChars), false);
        // An ordinary build failure does not end the loop, since the audit decides about that. A
        // workspace boundary block does, because another attempt would use the same root.
        if (WorkspaceBoundaryGuard::isFatalToolBlock(result)) {
            m_observer.appendHyperLog(QStringLiteral("Implementation gate stopped — workspace boundary block is not retryable"),
                           true);
            co_return audit;
        }
        audit = co_await runBlocking(&m_context, auditRoot);
        streaming.end();
        if (audit.isFunctional || attempt == maxAttempts)
            co_return audit;
    }
    // Reached only when maxAttempts is below 1 and the loop body never ran, since the last attempt
    // returns inside the loop.
    co_return audit;
}
