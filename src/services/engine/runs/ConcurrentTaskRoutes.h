#pragma once

#include "models/AgentJob.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "platform/CancelToken.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/understanding/RequestReading.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

struct RunParts;
class ChatReplyWriter;
class RunFlows;
struct ConcurrentPipelineEnd;

// One concurrent agent task's work, as its pipeline hands it over.
struct ConcurrentTaskRun {
    AgentJob job;
    ModelProfile profile;
    ParsedUserJob parsed;
    QString root;
    // What the job's prompt is, for `root`: the route is chosen by it.
    RequestReading reading;
    // The job's prompt with the run's context and folder, for the agent loop.
    QString loopPrompt;
    QList<ChatAttachment> attachments;
    std::optional<ChatAttachmentContext::InferredTask> inferred;
    // The task's stop; the quiet error handling ends with it.
    CancelToken cancel;
};

// The routes of a concurrent agent task, chosen by the kind of request: a scaffold, a
// code edit, an image, a piece of writing, or tools (a local plan, else the agent loop).
// Each shows its live line on the task's row and gives the result text and whether it
// failed. A stopped run comes back cancelled; the engine going away unwinds the caller.
// Main thread only.
class ConcurrentTaskRoutes {
public:
    // `replyWriter` writes the writing route's reply; `flows` runs the agent loop.
    ConcurrentTaskRoutes(const RunParts& parts, ChatReplyWriter& replyWriter, RunFlows& flows)
        : m_parts(parts), m_replyWriter(replyWriter), m_flows(flows)
    {
    }

    QCoro::Task<ConcurrentPipelineEnd> run(ConcurrentTaskRun task);

    // The route a request of this kind takes; writing falls back to tools when its reply
    // is empty.
    enum class Route { scaffold, codeEdit, image, writing, tools };
    static Route routeFor(const RequestReading& reading);

private:
    QCoro::Task<ConcurrentPipelineEnd> scaffoldOrImage(ConcurrentTaskRun task, Route route);
    QCoro::Task<ConcurrentPipelineEnd> codeEdit(ConcurrentTaskRun task);
    QCoro::Task<ConcurrentPipelineEnd> tools(ConcurrentTaskRun task);
    // The route's text after the request's on-complete actions, with their report.
    QCoro::Task<ConcurrentPipelineEnd> withOnComplete(ConcurrentTaskRun task, QString text, bool failed);
    // The end of a run whose agent loop threw: the quiet handling's detail as the error,
    // or, when it dealt with the error, an empty failed result beside its calm line.
    QCoro::Task<ConcurrentPipelineEnd> quietFailure(ConcurrentTaskRun task, QString errorDescription);

    const RunParts& m_parts;
    ChatReplyWriter& m_replyWriter;
    RunFlows& m_flows;
};
