#pragma once

#include "services/engine/loop/OnCompleteOutcome.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>
#include <set>
#include <utility>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class QObject;

// The job's on-complete actions after a build (launch, open in Xcode, run), with the
// Xcode build-and-repair loop they need and their live status on the task row.
class OnCompleteActions {
public:
    explicit OnCompleteActions(AgentLoop& loop);

    // The job's on-complete actions (launch, open in Xcode, run) after a build, in that
    // fixed order, in at most three cycles; an action done once for the task is never
    // done again. With a task id the done set is the task manager's, else `fulfilled`.
    QCoro::Task<OnCompleteOutcome> fulfillOnCompleteActions(QString projectRoot, bool logToChat,
                                                            std::optional<ParsedUserJob> parsedJob,
                                                            std::optional<QUuid> taskID,
                                                            std::set<ParsedUserJob::OnCompleteAction> fulfilled);
    // The same for the foreground request's job and task.
    QCoro::Task<OnCompleteOutcome> fulfillOnCompleteActions(QString projectRoot, bool logToChat);
    // The Xcode build-and-repair loop (three attempts) with its live status; the pair
    // success and the last build log.
    QCoro::Task<std::pair<bool, QString>> runXcodeBuildFixLoop(QString projectRoot, bool logToChat,
                                                               std::optional<QUuid> taskID);
    // Shows a status (and a title when given) as the live sub-status of a task row.
    void taskTouchLive(const QUuid& taskID, const QString& status, const std::optional<QString>& title = std::nullopt);

private:
    // One tool of the on-complete actions, with a conversation of its own that is dropped.
    QCoro::Task<ToolResult> runOnCompleteTool(QString name, QString root, bool logToChat, std::optional<QUuid> taskID);
    // Shows a phase on the task row when there is one, else in the live status.
    void touchPhase(const std::optional<QUuid>& taskID, const QString& text, const QString& title);
    // Records an action as done in `done`, on the task row and with the observer.
    void markFulfilled(ParsedUserJob::OnCompleteAction action, const std::optional<QUuid>& taskID,
                       std::set<ParsedUserJob::OnCompleteAction>& done);

    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
