#pragma once

#include "models/AgentJob.h"
#include "models/AgentMode.h"
#include "platform/CancelToken.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>
#include <set>

class AgentTaskManager;
class ModelRegistry;
struct AgentSessionStats;

// What the agent loop asks of the engine that runs it: the runs' stop tokens and step
// budget, the request and job it works for, the task rows, the missions' view of a job,
// and the remote offload of a heavy tool call. Main thread only.
class AgentLoopHost {
public:
    virtual ~AgentLoopHost() = default;

    // The model registry; null means no model answers.
    virtual ModelRegistry* registry() const = 0;
    // The registry of the engine's concurrent agent tasks.
    virtual AgentTaskManager& taskManager() const = 0;

    // ---- runs and jobs ----
    // The stop token of the job's run when it has one, else the foreground run's; a fresh
    // token when neither exists.
    virtual CancelToken runCancelToken(const std::optional<QUuid>& jobID) const = 0;
    // Whom the job's run works for when the job is known, else the foreground run.
    virtual RequestOrigin runOrigin(const std::optional<QUuid>& jobID) const = 0;
    virtual const QList<AgentJob>& jobs() const = 0;
    virtual int maxStepsForJob(const std::optional<QUuid>& jobID, AgentMode mode) const = 0;
    virtual double stepTimeoutForJob(const std::optional<QUuid>& jobID, AgentMode mode) const = 0;
    // The counters of the foreground run as last shown.
    virtual const AgentSessionStats& sessionStats() const = 0;

    // ---- the request and its task rows ----
    virtual const QString& lastUserPrompt() const = 0;
    virtual const std::optional<QString>& activeChatProjectPath() const = 0;
    // The structured job of the foreground request.
    virtual const std::optional<ParsedUserJob>& activeParsedJob() const = 0;
    // The task row that live updates go to, if any.
    virtual std::optional<QUuid> currentTaskRow() const = 0;
    // The task row of a run for `jobID`: the row carrying out that job, else none for a
    // background job and the foreground task's row for anything else.
    virtual std::optional<QUuid> runTaskRow(const std::optional<QUuid>& jobID) const = 0;
    // The on-complete actions done for the foreground request.
    virtual const std::set<ParsedUserJob::OnCompleteAction>& fulfilledOnComplete() const = 0;
    // The Xcode build attempt and the last build error the live status words.
    virtual qint64 xcodeBuildAttempt() const = 0;
    virtual const std::optional<QString>& lastBuildError() const = 0;

    // ---- missions ----
    virtual bool isMissionJob(const QUuid& jobID) const = 0;
    virtual bool isManifestAgentJob(const QUuid& jobID) const = 0;
    // The mission's text that its agent jobs' conversations carry.
    virtual const QString& manifestJobContext() const = 0;
    // The prompt of the slice a job carries out: none when the job is no slice of the
    // planned mission, empty when its slice lies beyond the mission's prompts.
    virtual std::optional<QString> workerSlicePrompt(const QUuid& jobID) const = 0;

    // Moves a heavy tool call to the remote build host: a result is the remote one,
    // none runs the call here.
    virtual QCoro::Task<std::optional<ToolResult>> offloadTool(QString name, QVariantMap args,
                                                               std::optional<QString> projectRoot,
                                                               std::optional<QString> prompt, CancelToken cancel) = 0;
};
