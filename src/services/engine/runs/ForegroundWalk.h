#pragma once

#include "services/engine/runs/ForegroundParts.h"
#include "services/engine/runs/routes/AgentLoopRoute.h"
#include "services/engine/runs/routes/ChatReplyRoutes.h"
#include "services/engine/runs/routes/ChatReplyWriter.h"
#include "services/engine/runs/routes/CodeEditRoute.h"
#include "services/engine/runs/routes/DirectBuildRoute.h"
#include "services/engine/runs/routes/ForegroundRoute.h"
#include "services/engine/runs/routes/ImageWritingRoutes.h"
#include "services/engine/runs/routes/PlanOptionsRoute.h"
#include "services/engine/runs/routes/ResearchFirstRoute.h"
#include "services/engine/runs/routes/WorkerRoutes.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <string_view>
#include <vector>

struct ForegroundRun;
class BackgroundJobs;
class ForegroundRunner;
class PlanChoice;
class QueuedPrompt;
class RunBuildState;
class RunFlows;
class ThinkingPanel;
class TodoQueueDriver;

// The foreground run after its start: the ordered table of routes, the routes it owns,
// the handling of the agent loop's answer and the one closing step. Every route takes
// the run's shared values (ForegroundRun.h); a route that ends the run sets the outcome
// there and answers taken, and the walk then runs the closing step; a route that
// declines lets the walk go on to the next row. No route holds the walk: the walk hands
// each the parts and sibling routes it uses. Holds no state of its own; main thread only.
class ForegroundWalk {
public:
    // The run parts the walk, its routes and its closing step work with; each route is
    // handed only those it uses.
    struct Siblings {
        ForegroundRunner& foreground;
        BackgroundJobs& background;
        const RunBuildState& build;
        PlanChoice& planChoice;
        ThinkingPanel& thinking;
        TodoQueueDriver& todos;
        QueuedPrompt& queued;
        RunFlows& flows;
    };

    ForegroundWalk(ForegroundParts parts, Siblings siblings);
    ForegroundWalk(const ForegroundWalk&) = delete;
    ForegroundWalk& operator=(const ForegroundWalk&) = delete;

    // The body of the one foreground task: the inference slot, the reading of the
    // request, the walk of the route table, the closing step on every exit and the slot
    // given back after it.
    QCoro::Task<void> runForegroundBody(std::shared_ptr<ForegroundRun> run);
    // The rows of the table from the one named `first` on, for a run already read: the
    // first row that applies and takes the request ends the walk, as does a stop or the
    // engine going away after a row declined.
    QCoro::Task<void> walkFrom(std::string_view first, std::shared_ptr<ForegroundRun> run);
    // After the agent loop returned `answer` without throwing: the streaming reply ended,
    // the session summary, the implementation gate of build-like runs, the answer row and
    // the on-complete actions. The caller runs the closing step afterwards.
    QCoro::Task<void> handleForegroundAnswer(std::shared_ptr<ForegroundRun> run, QString answer);
    // The one closing step of every foreground run, whatever ended it.
    void closeForegroundRun(ForegroundRun& run);

    // The engine's parts the walk and its routes work with; the local routes take them.
    const ForegroundParts& parts() const { return m_parts; }

    // ---- the routes of the table ----
    ImageWritingRoutes& imageWriting() { return m_imageWriting; }
    CodeEditRoute& codeEdit() { return m_codeEdit; }
    DirectBuildRoute& directBuild() { return m_directBuild; }
    ResearchFirstRoute& researchFirst() { return m_researchFirst; }
    WorkerRoutes& workers() { return m_workers; }
    ChatReplyRoutes& chatReplies() { return m_chatReplies; }
    PlanOptionsRoute& planOptions() { return m_planOptions; }
    AgentLoopRoute& agentLoop() { return m_agentLoop; }
    // The model replies without tools that the chat and writing routes ask for.
    ChatReplyWriter& replyWriter() { return m_replyWriter; }

private:
    // The rows in the order they are asked, each over the routes above.
    std::vector<ForegroundRoute> routeTable();

    // In the order they are made: a route is made after the routes it is handed.
    ForegroundParts m_parts;
    const Siblings m_siblings;
    ChatReplyWriter m_replyWriter;
    AgentLoopRoute m_agentLoop;
    ImageWritingRoutes m_imageWriting;
    CodeEditRoute m_codeEdit;
    DirectBuildRoute m_directBuild;
    ResearchFirstRoute m_researchFirst;
    WorkerRoutes m_workers;
    ChatReplyRoutes m_chatReplies;
    PlanOptionsRoute m_planOptions;
    const std::vector<ForegroundRoute> m_routes;
};
