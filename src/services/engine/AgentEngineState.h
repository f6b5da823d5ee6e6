#pragma once

#include "models/AgentActivity.h"
#include "models/AgentJob.h"
#include "models/AgentMode.h"
#include "models/AgentThinkingLine.h"
#include "models/AgentThoughtEntry.h"
#include "models/AgentTraceEvent.h"
#include "models/AgentWorkItem.h"
#include "models/ChatAttachment.h"
#include "models/ChatMessage.h"
#include "models/DerozuActiveTask.h"
#include "models/LiveActivityFeedEntry.h"
#include "models/ModelProfile.h"
#include "models/PlanChoicePayload.h"
#include "services/engine/AgentSessionStats.h"
#include "services/jobs/JobProgressSnapshot.h"
#include "services/understanding/LocalIntentRouterPlan.h"
#include "services/jobs/ParsedUserJob.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class CancelToken;
class LocalPlanActions;
class ModelRegistry;
class PlanChoiceResumer;
class UserTaskQueue;

// Everything the engine holds, in one place. The first block is published: the engine
// writes it only through its setters or with the field's change signal, so the views
// and the cloud sync see every change. The rest is the engine's own bookkeeping, read
// and written on the main thread only.
struct AgentEngineState {
    // ---- published ----
    // The chat transcript of the open session.
    QList<ChatMessage> messages;
    // The running terminal and tool-output log, at most 250,000 characters.
    QString terminalLog;
    // Activity rows, newest first, at most 40.
    QList<AgentActivity> activities;
    // True while any foreground, background or concurrent agent work is active.
    bool isRunning = false;
    // The one-line engine status under the chat.
    QString statusLine = QStringLiteral("Agent ready — press ↩ to send");
    // The progress bar.
    JobProgressSnapshot jobProgress;
    // The model-server connection line of the chat header.
    QString connectionLine;
    // Background, worker and mission jobs.
    QList<AgentJob> jobs;
    // The one prompt queued while the engine is busy.
    QString queuedPrompt;
    // The attachments of the queued prompt.
    QList<ChatAttachment> queuedAttachments;
    // The queued prompt is being edited in the queue bar.
    bool isEditingQueue = false;
    // The last prompt the user sent.
    QString lastUserPrompt;
    // The live thinking lines, at most 24.
    QList<AgentThinkingLine> thinkingLines;
    // The phase and step thought log, at most 600.
    QList<AgentThoughtEntry> thoughtLog;
    // The reasoning timeline, at most 200.
    QList<AgentTraceEvent> traceEvents;
    // The "Explored …" line of the current run.
    QString exploredSummaryLine;
    // Seconds shown in the thinking-time header of the timeline.
    qint64 thoughtHeaderSeconds = 0;
    // The announced next step.
    QString plannedNextStep;
    // The research findings preview.
    QString researchPreview;
    // Whether the live thinking block in the chat is expanded.
    bool thinkingExpanded = true;
    // The short live status of the current step.
    QString compactLiveStatus;
    // The title of the task now running.
    QString liveTaskTitle;
    // The name of the model now working.
    QString liveActiveModelName;
    // Rows of the working-tasks strip.
    QList<DerozuActiveTask> workingTasks;
    // Rows of the chat panel's workers tab.
    QList<DerozuActiveTask> workerTabTasks;
    // Start of the current thinking phase.
    std::optional<QDateTime> thinkingStartedAt;
    // Thumbs up or down per chat message.
    QHash<QUuid, qint64> messageFeedback;
    // One item per recorded tool action, at most 80.
    QList<AgentWorkItem> workTrace;
    // The "Live Agent Activity" feed, at most 600.
    QList<LiveActivityFeedEntry> liveActivityFeed;
    // The plan choice offered to the user and not yet answered.
    std::optional<PlanChoicePayload> pendingPlanChoice;
    // Log lines of the Ruvev Odiz and Army of Workers, at most 200.
    QStringList hyperMissionLog;
    // Attachments waiting in the chat composer.
    QList<ChatAttachment> pendingAttachments;
    // The id of the chat session shown.
    std::optional<QUuid> currentSessionID;
    // The project folder the chat is locked to; absent for the home chat.
    std::optional<QString> activeChatProjectPath;
    // Incremented to make the chat scroll to its end.
    qint64 chatScrollTick = 0;

    // ---- bookkeeping ----
    // The feed row that heartbeat entries overwrite in place.
    std::optional<QUuid> lastHeartbeatFeedID;
    // The user's to-do item being worked on.
    std::optional<QUuid> activeUserTaskID;
    // The to-do queue the engine drives; null means the application's shared queue.
    QPointer<UserTaskQueue> userTaskQueue;
    // Set while the next to-do is being started, so that a to-do answered at once hands
    // the start of the following one back to that loop instead of nesting a call.
    bool startingUserTask = false;
    bool userTaskStartAgain = false;
    // The delayed send of an edited prompt; dropping it cancels that send.
    std::shared_ptr<void> reapplyTimer;
    // What the latest send ran with, kept to start the next to-do item: the context as
    // given; the project root given, else the chat's, else the default projects folder;
    // the mode and profile given, else the registry's.
    QString lastSendContext;
    std::optional<QString> lastSendProjectRoot;
    AgentMode lastSendMode = AgentMode::fast;
    std::optional<ModelProfile> lastSendProfile;
    // The service notifications the engine observes.
    QList<QMetaObject::Connection> lifecycleObservers;
    // Each binding of service notifications happens once, on its own flag.
    bool distributionNotificationsBound = false;
    bool restartNotificationsBound = false;

    // Where local tool plans come from; absent: the local planner.
    std::function<std::optional<LocalIntentRouter::Plan>(QString prompt, QString projectRoot,
                                                         QList<ChatAttachment> attachments,
                                                         bool inferredRequiresCodeFix)>
        localPlanSource;
    // The built-in actions that step-less plans name; created with the engine.
    std::shared_ptr<LocalPlanActions> localPlanActions;

    // ---- the one foreground run ----
    // The foreground run's token (replaced at each start) and the background jobs' by
    // job id; cancelling a token only asks the work to end.
    std::shared_ptr<CancelToken> cancelTask;
    QHash<QUuid, std::shared_ptr<CancelToken>> backgroundTasks;
    // True exactly while the one foreground run is active; set with its start time by
    // the foreground start, cleared by its clean-up, Stop, stopTask and the watchdogs.
    bool foregroundBusy = false;
    // When the foreground run started; the watchdogs measure its age from it. Cleared
    // by the run's own clean-up (Stop leaves it).
    std::optional<QDateTime> foregroundStartedAt;

    // The model registry handed over at start; absent means no model answers.
    QPointer<ModelRegistry> registry;
    AgentSessionStats sessionStats;
    QMetaObject::Connection progressObserver;
    AgentMode lastRunMode = AgentMode::fast;
    // The progress pulse's timer; dropping it stops the pulse.
    std::shared_ptr<void> progressPulseTask;
    // The run waiting for the user's plan choice is suspended on this; it is resumed
    // exactly once (by the answer, by Stop, by a newer wait or when the engine goes).
    std::shared_ptr<PlanChoiceResumer> planChoiceContinuation;
    std::optional<ParsedUserJob> activeParsedJob;
    std::set<ParsedUserJob::OnCompleteAction> fulfilledOnComplete;
    // The streaming placeholder of the chat and the model text behind it.
    std::optional<QUuid> streamingChatID;
    QString modelReasoningBuffer;
    qint64 lastReasoningThoughtAt = 0;
    std::optional<QDateTime> lastLiveActivityAt;
    std::shared_ptr<void> heartbeatTask;
    qint64 heartbeatTick = 0;
    qint64 xcodeBuildAttempt = 0;
    std::optional<QString> lastBuildError;
    // The task row that mirrors the foreground run; a fresh id each time its live panel
    // opens, cleared by Stop, stopTask and the stale release.
    std::optional<QUuid> foregroundTaskID;
    // When present, live updates go to this task row instead of the foreground row.
    std::optional<QUuid> concurrentTaskContext;
    std::optional<QString> pendingProjectNamePrompt;
    std::shared_ptr<void> thoughtHeaderTask;
    qint64 terminalStreamDepth = 0;

    // The length of `terminalLog` in characters, kept as the log grows so that the cap
    // never counts the whole log again.
    qint64 terminalLogLength = 0;
    // The length of `modelReasoningBuffer` in characters, kept the same way.
    qint64 modelReasoningLength = 0;
};
