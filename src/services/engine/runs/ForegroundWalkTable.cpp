// The foreground route table: every row the walk asks, in order. A row applies by the
// reading of the request and the run as the rows before it left it; the first that
// applies and takes the request ends the walk. The quick answers come first (none waits
// for a model), then the single-purpose routes, then the worker rows that the direct and
// research-first builds decline to after they prepared the run, and last the agent loop.

#include "services/engine/runs/ForegroundWalk.h"

#include "services/engine/runs/ForegroundLocalRoutes.h"
#include "services/engine/runs/ForegroundRun.h"

namespace {

bool tableAlways(const RequestReading&, const ForegroundRun&)
{
    return true;
}

// The hand-off values of a request that no build route prepared for the worker rows;
// the row itself always declines.
bool tablePrepareForWorkers(ForegroundRun& run)
{
    run.singleCoderBuild = run.reading.flags.simpleBuild;
    run.rootSnapshot = run.root;
    run.researchNotes.reset();
    return false;
}

} // namespace

std::vector<ForegroundRoute> ForegroundWalk::routeTable()
{
    using ForegroundRouteAnswer::taken;
    using ForegroundRouteAnswer::takenWhen;
    using Reading = const RequestReading&;
    using Seen = const ForegroundRun&;
    using Run = std::shared_ptr<ForegroundRun>;
    using Tag = MasterTaskIntent::KindTag;
    const ForegroundParts* parts = &m_parts;
    return {
        {"early image", [](Reading r, Seen run) { return run.registryBound && r.intent.kind.tag == Tag::imageCreate; },
         [this](Run run) { return taken(m_imageWriting.earlyImage(run)); }},
        {"information reply",
         [](Reading r, Seen run) { return run.registryBound && run.attachments.isEmpty() && !r.flags.researchFirst; },
         [parts](Run run) { return takenWhen(ForegroundLocalRoutes::informationReply(parts, run)); }},
        {"instant reply", tableAlways,
         [parts](Run run) { return takenWhen(ForegroundLocalRoutes::instantReply(*parts, *run)); }},
        {"run or launch", [](Reading r, Seen run) { return run.attachments.isEmpty() && r.flags.runOnly; },
         [parts](Run run) { return taken(ForegroundLocalRoutes::runOrLaunch(parts, run)); }},
        {"project status",
         [](Reading r, Seen) { return !r.flags.selfWork && !r.lower.contains(QLatin1String("duzive")); },
         [parts](Run run) { return takenWhen(ForegroundLocalRoutes::projectStatus(*parts, *run)); }},
        {"direct scaffold",
         [](Reading r, Seen run) { return r.intent.kind.tag == Tag::directScaffold && !run.aiDirectBuild; },
         [parts](Run run) { return taken(ForegroundLocalRoutes::directScaffold(parts, run)); }},
        {"writing", [](Reading r, Seen) { return r.flags.creativeWriting && !r.flags.researchFirst; },
         [this](Run run) { return takenWhen(m_imageWriting.writing(run)); }},
        {"late image", [](Reading r, Seen) { return r.intent.kind.tag == Tag::imageCreate; },
         [this](Run run) { return takenWhen(m_imageWriting.lateImage(run)); }},
        {"code edit", [](Reading r, Seen run) { return r.intent.kind.tag == Tag::codeEdit && !run.aiDirectBuild; },
         [this](Run run) { return taken(m_codeEdit.run(run)); }},
        {"direct build", [](Reading r, Seen run) { return run.aiDirectBuild || r.flags.directBuild; },
         [this](Run run) { return takenWhen(m_directBuild.run(run)); }},
        {"research first",
         [](Reading r, Seen run) {
             return !run.preparedForWorkers && (r.flags.researchFirst || r.flags.ambitiousBuild);
         },
         [this](Run run) { return takenWhen(m_researchFirst.run(run)); }},
        {"worker hand-off", [](Reading, Seen run) { return !run.preparedForWorkers; },
         [](Run run) { return takenWhen(tablePrepareForWorkers(*run)); }},
        {"mission orchestration", tableAlways, [this](Run run) { return takenWhen(m_workers.mission(run)); }},
        {"chat-logged local plan", [](Reading, Seen run) { return !run.singleCoderBuild; },
         [this](Run run) { return takenWhen(m_workers.chatLoggedPlan(run)); }},
        {"worker armies", tableAlways, [this](Run run) { return takenWhen(m_workers.armies(run)); }},
        {"chat reply", tableAlways, [this](Run run) { return takenWhen(m_chatReplies.run(run)); }},
        {"plan options",
         [](Reading r, Seen run) {
             return run.chatMode == AgentChatMode::plan && r.promptKind == PromptIntentRouter::Kind::action
                 && run.mode != AgentMode::max;
         },
         [this](Run run) { return takenWhen(m_planOptions.run(run)); }},
        {"max-mode local plan",
         [](Reading r, Seen run) {
             return r.promptKind == PromptIntentRouter::Kind::action && run.mode == AgentMode::max;
         },
         [this](Run run) { return takenWhen(m_workers.maxModePlan(run)); }},
        {"parallel workers", tableAlways, [this](Run run) { return takenWhen(m_workers.parallelWorkers(run)); }},
        {"agent loop", tableAlways, [this](Run run) { return taken(m_agentLoop.run(run)); }},
    };
}
