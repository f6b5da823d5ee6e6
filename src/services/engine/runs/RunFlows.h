#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "models/RequestOrigin.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/runs/ConcurrentPipelineEnd.h"
#include "services/engine/runs/DispatchedRun.h"
#include "services/engine/runs/RunTaskSet.h"
#include "services/jobs/JobProgressSnapshot.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class CancelToken;
struct AgentSessionStats;
struct PreparedRequest;
struct RequestReading;

// The flows that cross the run parts, which only the runs (RunController) carry out: a
// part or a route that starts, awaits or stops work, or asks what the runs as a whole
// are doing, is handed this instead of the runs themselves, and reaches every other run
// part only through the references its constructor lists. Main thread only.
class RunFlows {
public:
    virtual ~RunFlows() = default;

    // ---- starting work ----
    // Keeps `task` until it ends; `token` is what Stop (and the stop of `rowID`) cancels.
    virtual quint64 startTask(RunTaskKind kind, std::optional<QUuid> rowID, std::shared_ptr<CancelToken> token,
                              QCoro::Task<void> task) = 0;
    // Where a prepared request runs: the foreground, beside it, as a job or queued.
    virtual void dispatchPrepared(const PreparedRequest& request) = 0;
    // The foreground start; `reading` is what the request was read as when it was
    // prepared (none: it is read at the start).
    virtual void runNow(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                        AgentMode mode, const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                        const std::optional<ChatAttachmentContext::InferredTask>& inferred,
                        RequestOrigin origin = RequestOrigin::typed, const RequestReading* reading = nullptr) = 0;
    // The road every dispatched run takes through the agent loop, and how it ended.
    virtual QCoro::Task<DispatchedRunEnd> awaitDispatchedRun(
        QString prompt, std::optional<QString> projectRoot, AgentMode mode, ModelProfile profile,
        std::optional<QUuid> jobID, QList<ChatAttachment> attachments,
        std::optional<ChatAttachmentContext::InferredTask> inferred,
        std::shared_ptr<AgentSessionStats> statsOut = nullptr) = 0;
    // The body of an agent task started beside the foreground run.
    virtual QCoro::Task<ConcurrentPipelineEnd> runConcurrentPipeline(
        QUuid jobID, QString context, QString projectRoot, QList<ChatAttachment> attachments = {},
        std::optional<ChatAttachmentContext::InferredTask> inferred = std::nullopt) = 0;

    // ---- stopping work ----
    // Ends all agent work at once.
    virtual void stop() = 0;
    // Cancels the background jobs and mission state for a new prompt.
    virtual void cancelAllBackgroundWork() = 0;

    // ---- what the runs as a whole are doing ----
    // The mode of the latest dispatched request.
    virtual AgentMode lastRunMode() const = 0;
    // Whom the run of `jobID` works for (none: the foreground run).
    virtual RequestOrigin runOrigin(const std::optional<QUuid>& jobID) const = 0;
    // True while any run, task or job keeps the engine busy.
    virtual bool hasActiveAgentWork() const = 0;
    // The progress bar shown when nothing runs.
    virtual JobProgressSnapshot idleProgressSnapshot() const = 0;
    // Recomputes the worker counts of the progress bar from the job list.
    virtual void syncWorkerProgress() = 0;
    // The completion notice of a foreground run or background job.
    virtual void notifyCompleteIfNeeded(const std::optional<QString>& title = std::nullopt) = 0;
};
