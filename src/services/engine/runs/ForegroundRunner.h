#pragma once

#include "models/RequestOrigin.h"
#include "services/jobs/ParsedUserJob.h"

#include <QDateTime>
#include <QUuid>
#include <memory>
#include <optional>

class CancelToken;

// The one foreground run's bookkeeping: whether it is busy and since when, its token
// (replaced at each start; cancelling only asks the work to end), whom it works for, its
// task row, the agent task that holds the live slot, and the parsed request. The start,
// its clean-up, Stop, stopTask and the watchdogs change it through the operations below.
// Main thread only.
class ForegroundRunner {
public:
    // True exactly while the one foreground run is active.
    bool busy() const { return m_busy; }
    // When the run started; the watchdogs measure its age from it.
    const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
    std::shared_ptr<CancelToken> token() const { return m_token; }
    // Whom the latest foreground run started works for.
    RequestOrigin origin() const { return m_origin; }
    // The task row that mirrors the run; a fresh id each time its live panel opens.
    const std::optional<QUuid>& taskID() const { return m_taskID; }
    // When present, live updates go to this task row instead of the foreground row.
    const std::optional<QUuid>& concurrentTaskContext() const { return m_concurrentTaskContext; }
    // The request's parsed job, read by the live lines and the on-complete actions.
    const std::optional<ParsedUserJob>& activeParsedJob() const { return m_activeParsedJob; }

    // The start: busy since `startedAt` with `token` as its handle, working for `origin`.
    void begin(std::shared_ptr<CancelToken> token, RequestOrigin origin, const QDateTime& startedAt);
    // Busy since `startedAt` with `token` as its handle, as the start does (for set-ups
    // that start no run of their own).
    void markBusy(std::shared_ptr<CancelToken> token, const std::optional<QDateTime>& startedAt);
    // True when a run holding `token` may still close the foreground: it is the current
    // run's token, or no foreground run is busy.
    bool owns(const std::shared_ptr<CancelToken>& token) const;
    // The run ended: not busy, no start time, and its token dropped when it is still the
    // current one.
    void release(const std::shared_ptr<CancelToken>& token);
    // Not busy any more while the run itself goes on (it handed its slot to workers, or
    // Stop ended it).
    void leaveBusy() { m_busy = false; }
    // Cancels the token and drops it.
    void dropToken();
    // A run stuck past its limit: its token cancelled and dropped, not busy, no start time.
    void abandon();
    // stopTask for the run's own row: the token is cancelled but kept (the run's end
    // still needs to see that it was cancelled), not busy, no task row, no live task.
    void stopKeepingToken();

    // The live panel opened with a fresh task row, and read the request.
    void openTaskRow(const QUuid& taskID) { m_taskID = taskID; }
    void closeTaskRow() { m_taskID.reset(); }
    void setParsedJob(const std::optional<ParsedUserJob>& job) { m_activeParsedJob = job; }

    // An agent task takes the live slot, and lets it go (only when it still holds it).
    void enterTaskContext(const std::optional<QUuid>& jobID) { m_concurrentTaskContext = jobID; }
    void leaveTaskContext(const QUuid& jobID);
    void leaveTaskContext() { m_concurrentTaskContext.reset(); }

private:
    std::shared_ptr<CancelToken> m_token;
    RequestOrigin m_origin = RequestOrigin::typed;
    bool m_busy = false;
    std::optional<QDateTime> m_startedAt;
    std::optional<QUuid> m_taskID;
    std::optional<QUuid> m_concurrentTaskContext;
    std::optional<ParsedUserJob> m_activeParsedJob;
};
