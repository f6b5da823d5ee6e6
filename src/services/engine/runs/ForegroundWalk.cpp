// The body of the one foreground task: it takes an inference slot, reads the request,
// walks the ordered route table until one route takes the request, and then, whatever
// ended the walk (an answer, a hand-off, a failure, an exception or a stop), runs the
// closing step once and gives the slot back.

#include "services/engine/runs/ForegroundWalk.h"

#include "platform/Text.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/runs/ForegroundParts.h"
#include "services/engine/runs/RouteDiagnostics.h"
#include "services/engine/runs/ForegroundLocalRoutes.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/chat/ResearchEngine.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QPointer>
#include <exception>

namespace {

constexpr double kBodySlotTimeoutSeconds = 90;
constexpr qsizetype kBodyDecisionPromptLength = 70;

QString bodyFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The intent's case as the decision line names it.
QString bodyKindName(const MasterTaskIntent::Kind& kind)
{
    switch (kind.tag) {
    case MasterTaskIntent::KindTag::directScaffold:
        return QStringLiteral("directScaffold(label: \"") + kind.label + QStringLiteral("\")");
    case MasterTaskIntent::KindTag::imageCreate:
        return QStringLiteral("imageCreate");
    case MasterTaskIntent::KindTag::codeEdit:
        return QStringLiteral("codeEdit");
    case MasterTaskIntent::KindTag::creativeWriting:
        return QStringLiteral("creativeWriting");
    case MasterTaskIntent::KindTag::question:
        return QStringLiteral("question");
    case MasterTaskIntent::KindTag::genericAction:
        return QStringLiteral("genericAction");
    }
    return QString();
}

// The readings the routes from the direct scaffold on decide by, and the
// decision line of the end-to-end harness.
void bodyReadRequest(ForegroundRun& run)
{
    const QString& lower = run.lower;
    run.chatMode = StudioPreferences::shared().agentChatMode();
    run.promptKind = PromptIntentRouter::classify(run.prompt);
    run.secondIntent = MasterTaskIntent::resolve(run.prompt, run.root);
    run.skipArmy = run.secondIntent.skipHyperArmy();
    const bool newApp = ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower);
    const bool fixExisting = LocalIntentRouter::looksLikeFixExistingProjectIntent(lower);
    run.aiDirectBuild = newApp && !fixExisting && !LocalIntentRouter::looksLikeWebBrowserRepair(lower)
        && (FrontierModelStore::isActive() || LocalOllamaStore::aiDirectBuild());

    const MasterTaskIntent::Kind& kind = run.secondIntent.kind;
    RouteDiagnostics::e2eDiag(QStringLiteral("runNow aiDirectBuild=") + bodyFlag(run.aiDirectBuild)
                              + QStringLiteral(" newApp=") + bodyFlag(newApp) + QStringLiteral(" incEdit=")
                              + bodyFlag(LocalIntentRouter::looksLikeIncrementalEdit(lower))
                              + QStringLiteral(" fixExisting=") + bodyFlag(fixExisting)
                              + QStringLiteral(" isDirectScaffold=")
                              + bodyFlag(kind.tag == MasterTaskIntent::KindTag::directScaffold)
                              + QStringLiteral(" masterKind=") + bodyKindName(kind) + QStringLiteral(" root=")
                              + run.root + QStringLiteral(" prompt=[")
                              + Text::prefix(SecretRedactor::redact(run.prompt), kBodyDecisionPromptLength)
                              + QLatin1Char(']'));
}

} // namespace

ForegroundWalk::ForegroundWalk(ForegroundParts parts, Siblings siblings)
    : m_parts(std::move(parts))
    , m_siblings(siblings)
    , m_imageWriting({m_parts.owner, m_parts.activity, m_parts.progress, m_parts.agentLoop, m_parts.missions,
                      m_parts.sessions},
                     *this)
    , m_codeEdit({m_parts.owner, m_parts.live, m_parts.activity, m_parts.progress, m_parts.reasoningStream,
                  m_parts.sessions, m_parts.agentLoop, siblings.foreground, siblings.background, siblings.build,
                  siblings.flows},
                 *this)
    , m_directBuild({m_parts.owner, m_parts.activity, m_parts.agentLoop, m_parts.sessions}, *this)
    , m_researchFirst({m_parts.owner, m_parts.activity, m_parts.progress, m_parts.agentLoop, m_parts.missionLaunch,
                       m_parts.sessions, siblings.background},
                      *this)
    , m_workers({m_parts.activity, m_parts.progress, m_parts.agentLoop, m_parts.missions, m_parts.missionLaunch,
                 m_parts.sessions, m_parts.registry, siblings.background},
                *this)
    , m_chatReplies({m_parts.owner, m_parts.activity, m_parts.progress, m_parts.sessions}, *this)
    , m_planOptions({m_parts.owner, m_parts.live, m_parts.activity, m_parts.progress, m_parts.progressPulse,
                     m_parts.workPresenter, m_parts.sessions, m_parts.registry, siblings.planChoice,
                     siblings.background})
    , m_agentLoop({m_parts.activity, m_parts.agentLoop, m_parts.live, m_parts.quietErrors, m_parts.sessions,
                   siblings.background},
                  *this)
    , m_replyWriter({m_parts.owner, m_parts.activity, m_parts.progress, m_parts.connectionCheck, m_parts.agentLoop,
                     m_parts.registry})
{
}

QCoro::Task<void> ForegroundWalk::walkRoutes(std::shared_ptr<ForegroundRun> run)
{
    const ForegroundParts* parts = &m_parts;
    const QPointer<QObject> self(&parts->owner);
    using Tag = MasterTaskIntent::KindTag;
    const QString& lower = run->lower;
    const bool hasRegistry = parts->registry() != nullptr;

    run->resultText.reset();
    run->failed = false;
    run->handedOff = false;
    run->firstIntent = MasterTaskIntent::resolve(run->prompt, run->root);
    if (hasRegistry && run->firstIntent.kind.tag == Tag::imageCreate) {
        co_await m_imageWriting.earlyImage(run);
        co_return;
    }

    // The quick answers: none of them waits for a model.
    const bool researchFirst = LocalIntentRouter::prefersResearchFirstAIBuild(lower);
    if (hasRegistry && run->attachments.isEmpty() && !researchFirst) {
        const bool answered = co_await ForegroundLocalRoutes::informationReply(parts, run);
        if (!self || answered || run->cancelled())
            co_return;
    }
    if (ForegroundLocalRoutes::instantReply(*parts, *run))
        co_return;
    if (run->attachments.isEmpty() && LocalIntentRouter::looksLikeRunOnlyIntentPublic(lower)) {
        co_await ForegroundLocalRoutes::runOrLaunch(parts, run);
        co_return;
    }
    if (!LocalIntentRouter::looksLikeVodozevSelfWork(lower) && !lower.contains(QLatin1String("duzive"))
        && ForegroundLocalRoutes::projectStatus(*parts, *run))
        co_return;

    bodyReadRequest(*run);
    co_await walkBuildRoutes(run, researchFirst);
}

QCoro::Task<void> ForegroundWalk::walkBuildRoutes(std::shared_ptr<ForegroundRun> run, bool researchFirst)
{
    const QPointer<QObject> self(&m_parts.owner);
    using Tag = MasterTaskIntent::KindTag;
    const QString& lower = run->lower;
    const Tag kind = run->secondIntent.kind.tag;
    if (kind == Tag::directScaffold && !run->aiDirectBuild) {
        co_await ForegroundLocalRoutes::directScaffold(&m_parts, run);
        co_return;
    }
    // Three routes may decline after they started; the walk then goes on, unless the run
    // was stopped meanwhile.
    if (LocalIntentRouter::looksLikeCreativeWritingTask(lower) && !researchFirst) {
        const bool answered = co_await m_imageWriting.writing(run);
        if (!self || answered || run->cancelled())
            co_return;
    }
    if (kind == Tag::imageCreate) {
        const bool answered = co_await m_imageWriting.lateImage(run);
        if (!self || answered || run->cancelled())
            co_return;
    }
    if (kind == Tag::codeEdit && !run->aiDirectBuild) {
        co_await m_codeEdit.run(run);
        co_return;
    }
    if (run->aiDirectBuild || LocalIntentRouter::prefersFastSingleAgentMacBuildPublic(lower, run->root)) {
        co_await m_directBuild.run(run);
        co_return;
    }
    if (researchFirst || ResearchEngine::looksLikeAmbitiousBuildRequest(lower)) {
        co_await m_researchFirst.run(run);
        co_return;
    }

    run->singleCoderBuild = LocalIntentRouter::looksLikeSimpleMacAppBuild(lower);
    run->rootSnapshot = run->root;
    run->researchNotes.reset();
    co_await m_workers.missionAndAfter(run);
}

QCoro::Task<void> ForegroundWalk::runForegroundBody(std::shared_ptr<ForegroundRun> run)
{
    const QPointer<QObject> self(&m_parts.owner);
    // A run that has to wait says why and for how long at most, in the status line.
    // Named first: GCC 12 destroys a temporary made inside a co_await expression twice.
    RunStatusLine* status = &m_parts.runStatusLine;
    const ResourceThrottleMonitor::WaitNotice showWait = [self, status](const QString& line) {
        if (self)
            status->post(StatusSource::run, line);
    };
    const CancelToken stop = run->token ? *run->token : CancelToken();
    // Held until after the closing step; its destructor gives the slot back on the
    // paths that never reach the release below (the engine gone mid-walk).
    InferenceSlot slot = co_await ResourceThrottleMonitor::shared().takeInferenceSlot(
        QStringLiteral("foreground"), kBodySlotTimeoutSeconds, stop, showWait);
    if (!self)
        co_return;

    if (!run->cancelled()) {
        try {
            co_await walkRoutes(run);
        } catch (...) {
            // A route that throws ends the run like a failed one; a stop that surfaces
            // as an exception ends it like any other stop.
            if (self && !run->cancelled()) {
                run->failed = true;
                StudioLog::error(QStringLiteral("Foreground run ended by an unexpected error"));
            }
        }
    }
    if (!self)
        co_return;
    closeForegroundRun(*run);
    slot.release();
}
