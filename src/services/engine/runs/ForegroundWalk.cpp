// The body of the one foreground task: it takes an inference slot, reads the request,
// walks the ordered route table until one row takes the request, and then, whatever
// ended the walk (an answer, a hand-off, a failure, an exception or a stop), runs the
// closing step once and gives the slot back. The rows themselves are in
// ForegroundWalkTable.cpp.

#include "services/engine/runs/ForegroundWalk.h"

#include "platform/Text.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/runs/ForegroundParts.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/runs/RouteDiagnostics.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/resources/ResourceThrottleMonitor.h"

#include <QPointer>
#include <algorithm>
#include <exception>

namespace {

constexpr double kBodySlotTimeoutSeconds = 90;
constexpr qsizetype kBodyDecisionPromptLength = 70;

QString bodyFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The readings the rows apply by, for the run's folder: the reading the run started with
// (moved to the folder when it was read for another), read afresh only for a run that
// carries none; and the decision line of the end-to-end harness.
void bodyReadRequest(ForegroundRun& run, bool registryBound)
{
    run.reading = RequestReading::of(run.prompt, std::optional<QString>(run.root), &run.reading);
    run.registryBound = registryBound;
    run.chatMode = StudioPreferences::shared().agentChatMode();
    run.skipArmy = run.reading.intent.skipHyperArmy();
    const RequestReading::Flags& flags = run.reading.flags;
    run.aiDirectBuild = flags.newAppBuild && (FrontierModelStore::isActive() || LocalOllamaStore::aiDirectBuild());

    const MasterTaskIntent::Kind& kind = run.reading.intent.kind;
    RouteDiagnostics::e2eDiag(QStringLiteral("runNow aiDirectBuild=") + bodyFlag(run.aiDirectBuild)
                              + QStringLiteral(" newApp=") + bodyFlag(flags.newAppBuild) + QStringLiteral(" incEdit=")
                              + bodyFlag(flags.incrementalEdit) + QStringLiteral(" fixExisting=")
                              + bodyFlag(flags.fixExisting) + QStringLiteral(" isDirectScaffold=")
                              + bodyFlag(kind.tag == MasterTaskIntent::KindTag::directScaffold)
                              + QStringLiteral(" masterKind=") + RouteDiagnostics::kindName(kind) + QStringLiteral(" root=")
                              + run.root + QStringLiteral(" prompt=[")
                              + Text::prefix(SecretRedactor::redact(run.prompt), kBodyDecisionPromptLength)
                              + QLatin1Char(']'));
}

} // namespace

ForegroundWalk::ForegroundWalk(ForegroundParts parts, Siblings siblings)
    : m_parts(std::move(parts))
    , m_siblings(siblings)
    , m_replyWriter({m_parts.owner, m_parts.activity, m_parts.progress, m_parts.connectionCheck, m_parts.agentLoop,
                     m_parts.registry})
    , m_agentLoop({m_parts.activity, m_parts.agentLoop, m_parts.live, m_parts.quietErrors, m_parts.sessions,
                   siblings.background,
                   [this](std::shared_ptr<ForegroundRun> run, QString answer) {
                       return handleForegroundAnswer(std::move(run), std::move(answer));
                   }})
    , m_imageWriting({m_parts.owner, m_parts.activity, m_parts.progress, m_parts.agentLoop, m_parts.missions,
                      m_parts.sessions, m_replyWriter})
    , m_codeEdit({m_parts.owner, m_parts.live, m_parts.activity, m_parts.progress, m_parts.reasoningStream,
                  m_parts.sessions, m_parts.agentLoop, siblings.foreground, siblings.background, siblings.build,
                  siblings.flows, m_agentLoop})
    , m_directBuild({m_parts.owner, m_parts.activity, m_parts.agentLoop, m_parts.sessions})
    , m_researchFirst({m_parts.owner, m_parts.activity, m_parts.progress, m_parts.agentLoop, m_parts.missionLaunch,
                       m_parts.sessions, siblings.background})
    , m_workers({m_parts.activity, m_parts.progress, m_parts.agentLoop, m_parts.missions, m_parts.missionLaunch,
                 m_parts.sessions, m_parts.registry, siblings.background})
    , m_chatReplies({m_parts.owner, m_parts.activity, m_parts.progress, m_parts.sessions, m_replyWriter})
    , m_planOptions({m_parts.owner, m_parts.live, m_parts.activity, m_parts.progress, m_parts.progressPulse,
                     m_parts.workPresenter, m_parts.sessions, m_parts.registry, siblings.planChoice,
                     siblings.background})
    , m_routes(routeTable())
{
}

QCoro::Task<void> ForegroundWalk::walkFrom(std::string_view first, std::shared_ptr<ForegroundRun> run)
{
    const QPointer<QObject> self(&m_parts.owner);
    const auto named = [first](const ForegroundRoute& row) { return std::string_view(row.name) == first; };
    const auto start = std::find_if(m_routes.cbegin(), m_routes.cend(), named);
    Q_ASSERT(start != m_routes.cend());
    for (auto i = std::size_t(start - m_routes.cbegin()); i < m_routes.size(); ++i) {
        if (!m_routes[i].applies(run->reading, *run))
            continue;
        // Named first: GCC 12 destroys a temporary made inside a co_await expression twice.
        QCoro::Task<RouteAnswer> route = m_routes[i].run(run);
        const RouteAnswer answer = co_await route;
        if (!self)
            co_return;
        if (answer == RouteAnswer::taken) {
            RouteDiagnostics::routeTaken(m_routes[i].name);
            co_return;
        }
        // Stopped while the row worked: no other route starts, the closing step follows.
        if (run->cancelled())
            co_return;
    }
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
    const CancelToken stop = run->stopToken();
    // Held until after the closing step; its destructor gives the slot back on the
    // paths that never reach the release below (the engine gone mid-walk).
    InferenceSlot slot = co_await ResourceThrottleMonitor::shared().takeInferenceSlot(
        QStringLiteral("foreground"), kBodySlotTimeoutSeconds, stop, showWait);
    if (!self)
        co_return;

    if (!run->cancelled()) {
        run->resultText.reset();
        run->failed = false;
        run->handedOff = false;
        try {
            bodyReadRequest(*run, m_parts.registry() != nullptr);
            co_await walkFrom(m_routes.front().name, run);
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
