#pragma once

#include <QString>

struct RunParts;
class BackgroundJobs;
class ForegroundRunner;
class RunFlows;

// The watchdogs of the runs: the stale and stuck foreground run, the background jobs
// past their worker limit, the planning stall, a chat lock on a folder that moved, and
// the leftover work a new prompt or a casual chat ends. Main thread only.
class RunWatchdogs {
public:
    // The run parts the watchdogs look at and end: the foreground run, the background
    // jobs, and the runs' own Stop and readings.
    struct Siblings {
        ForegroundRunner& foreground;
        BackgroundJobs& background;
        RunFlows& flows;
    };

    RunWatchdogs(const RunParts& parts, Siblings siblings) : m_parts(parts), m_siblings(siblings) {}
    RunWatchdogs(const RunWatchdogs&) = delete;
    RunWatchdogs& operator=(const RunWatchdogs&) = delete;

    // None of these asks a model or suspends. An age fires a limit only when it is
    // strictly greater; ages are read from the shared clock, and a busy run without a
    // start time is never released.
    // Stops leftover agent work when the chat just opened (or its newest user message)
    // is small talk.
    void clearStaleAgentWorkIfCasualSession();
    // Frees a foreground run busy past the stale limit (cancelled, not awaited) and
    // clears a running flag or a half-full bar that no work backs any more.
    void releaseStaleAgentRunIfNeeded();
    // Checks the background workers first, then unlocks the chat from a foreground run
    // stuck past the stale limit (its task row stays for its own clean-up).
    void clearStuckForegroundRunIfNeeded();
    // The foreground time-out and the planning stall (both end in stop()), else fails
    // every running background job past its worker limit.
    void failStuckBackgroundJobs();
    // Moves the chat's lock to the folder that really holds the project, or unlocks it
    // when the folder is gone (silently) or holds no project (announced on request).
    void recoverInvalidActiveProjectIfNeeded(bool announce);
    // Cancels leftover background work before a new prompt, except the work of a
    // research-first calculator build that is still queued or running.
    void cancelStaleBackgroundJobsForNewPrompt(const QString& prompt);

private:
    const RunParts& m_parts;
    const Siblings m_siblings;
};
