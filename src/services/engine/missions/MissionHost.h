#pragma once

#include "models/AgentJob.h"
#include "models/AgentMode.h"
#include "models/ChatMessage.h"
#include "models/ModelProfile.h"
#include "models/PlanOption.h"
#include "services/jobs/MissionManifest.h"
#include "services/jobs/TaskOrchestrator.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class ModelRegistry;

// What the missions ask of the engine's parts that sit above them: the runs' job queue,
// the plan choice and the light mission jobs, the chat's rows, and the bound model
// registry. The runs and the chat sessions include the missions, so the missions reach
// them through this instead of their headers; the engine implements it. Main thread only.
class MissionHost {
public:
    virtual ~MissionHost() = default;

    // ---- the runs' background jobs ----
    // A queued worker job at the front of the job list; nothing is started here.
    virtual AgentJob prependWorkerJob(const QString& title, const QString& prompt, AgentMode mode,
                                      const QUuid& profileID, int maxSteps) = 0;
    // Starts queued background jobs while worker slots are free.
    virtual void processQueue(const QString& context, const std::optional<QString>& projectRoot,
                              bool useAllSlots) = 0;
    // Cancels the queued background jobs beyond the cap.
    virtual void enforceQueueCap() = 0;
    // Worker slots for a request of `mode`.
    virtual int workerLimit(AgentMode mode, const QString& prompt) const = 0;
    // Hands the foreground slot to the queued workers and drains the queue.
    virtual void startWorkers(const QString& context, const std::optional<QString>& drainRoot) = 0;
    // Fails the background jobs that stopped moving.
    virtual void failStuckBackgroundJobs() = 0;
    // The worker progress on the bar, for the worker armies and for the hyper army.
    virtual void syncWorkerProgress() = 0;
    virtual void syncHyperWorkerProgress() = 0;
    // The mode of the last foreground run.
    virtual AgentMode lastRunMode() const = 0;
    // A mission job that needs no model, answered by the runs.
    virtual QCoro::Task<QString> executeManifestLightJob(MissionJob job, MissionManifest manifest,
                                                         QString projectRoot) = 0;
    // Offers the plans in the chat and waits for the user's answer.
    virtual QCoro::Task<TaskOrchestrator::PlanSelection> waitForPlanChoice(QList<PlanOption> options, QString prompt,
                                                                           ModelProfile model) = 0;

    // ---- the chat ----
    // A row in DUZIVE's own words, reporting the failure its writer says.
    virtual void appendAppMessage(const QString& text, ChatFailureKind failure = ChatFailureKind::none) = 0;
    // A plain row of `role` (an assistant row reports `failure`).
    virtual void appendChatMessage(ChatMessageRole role, const QString& text,
                                   ChatFailureKind failure = ChatFailureKind::none) = 0;

    // ---- the model registry ----
    // The bound registry; null when none is bound.
    virtual ModelRegistry* registry() const = 0;
};
