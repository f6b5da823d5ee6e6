#pragma once

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "services/engine/AgentSessionStats.h"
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
class ModelRegistry;
class PlanChoiceResumer;
class UserTaskQueue;

// The engine's own bookkeeping, read and written on the main thread only. The published
// values are not here: they live in the engine's LiveState.
struct AgentEngineState {
    // ---- bookkeeping ----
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
    AgentMode lastRunMode = AgentMode::fast;
    // The run waiting for the user's plan choice is suspended on this; it is resumed
    // exactly once (by the answer, by Stop, by a newer wait or when the engine goes).
    std::shared_ptr<PlanChoiceResumer> planChoiceContinuation;
    std::optional<ParsedUserJob> activeParsedJob;
    std::set<ParsedUserJob::OnCompleteAction> fulfilledOnComplete;
    qint64 xcodeBuildAttempt = 0;
    std::optional<QString> lastBuildError;
    // The task row that mirrors the foreground run; a fresh id each time its live panel
    // opens, cleared by Stop, stopTask and the stale release.
    std::optional<QUuid> foregroundTaskID;
    // When present, live updates go to this task row instead of the foreground row.
    std::optional<QUuid> concurrentTaskContext;
};
