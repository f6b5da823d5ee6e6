#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "services/jobs/TaskOrchestrator.h"
#include "services/jobs/UserTaskItem.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

struct TaskQueueIntent;

// What the views ask of the runs: the Stop buttons, the answer of a plan-choice card, the
// job list's clear, the queue bar and the composer's staging, and the to-do list's buttons
// and voice commands. Views get this instead of the whole set of runs. Main thread only.
class RunCommands {
public:
    virtual ~RunCommands() = default;

    // Ends all agent work at once.
    virtual void stop() = 0;
    // Stops one task row, whichever kind it is, and leaves the others running.
    virtual void stopTask(const QUuid& taskID) = 0;
    // True exactly while the one foreground run is active.
    virtual bool foregroundBusy() const = 0;
    // The plan-choice card's answer; ignored unless it answers the open choice.
    virtual void resolvePlanChoice(const QUuid& requestID, const TaskOrchestrator::PlanSelection& selection) = 0;
    // Drops the jobs that have ended.
    virtual void clearDoneJobs() = 0;
    // Empties the queue slot; whether a prompt waits there.
    virtual void deleteQueued() = 0;
    virtual bool hasQueuedPrompt() const = 0;
    // Keeps the prompt as the one queued prompt, replacing any earlier one.
    virtual void queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments) = 0;
    // Stages existing files and folders for the next send; missing paths are skipped.
    virtual void addAttachments(const QList<QUrl>& urls) = 0;
    // Stops all work, then sends the edited prompt a moment later (a blank edit only stops).
    virtual void stopAndReapply(const QString& newPrompt, const QString& context,
                                const std::optional<QString>& projectRoot, const std::optional<AgentMode>& mode,
                                const std::optional<ModelProfile>& profile) = 0;
    // The to-do list's add, cancel, delete and priority; the queue itself is only read
    // (the driver's const queue) and changes through these.
    virtual void addUserTask(const QString& title, UserTaskPriority priority) = 0;
    virtual void cancelUserTask(const QUuid& id) = 0;
    virtual void deleteUserTask(const QUuid& id) = 0;
    virtual void setUserTaskPriority(const QUuid& id, UserTaskPriority priority) = 0;
    // "Retry": a failed or cancelled to-do goes back to pending and the engine starts the
    // next one if it is idle.
    virtual void retryUserTask(const QUuid& id) = 0;
    // Carries out a to-do command typed or dictated in the chat; true when it was one
    // and the text must not be sent.
    virtual bool handleTaskQueueVoiceIntent(const TaskQueueIntent& intent) = 0;
};
