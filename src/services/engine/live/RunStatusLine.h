#pragma once

#include "models/StatusKind.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LiveState;

// Who says a notice on the status line: a source's next notice replaces its last one,
// and `clear` takes it back.
enum class StatusSource {
    run,            // a run's start, its waits and steps, its end, the watchdogs
    stop,           // Stop: all work, or the last task, was stopped by the user
    progress,       // the progress of the work under way
    queue,          // a prompt held back behind busy work
    backgroundJobs, // a background job's end, the resume of interrupted jobs
    todos,          // the user's to-do queue
    chat,           // the chat sessions: opened, restored, moved, cleared, deleted
    request,        // a request answered at intake, without a run
    composer,       // the composer's own word (dictation)
    startup,        // the resume of the last session after a restart
};

// A higher priority is shown over a lower one whatever came later; at the same
// priority the latest notice is shown.
enum class StatusPriority { low, normal, high };

// A transient word on the status line, over the line the parts' state gives. Its poster
// says what it is (`kind`); the line's readers read that, not its words.
struct StatusNotice {
    enum class End {
        stateChange, // until the parts' state next has something to say (`update`)
        replaced,    // until its source posts again or clears it
        deadline,    // until `lasts` has passed, unless its source posts again first
        // Until the user's next action: a source that answers the user (a chat opened or
        // cleared, a request answered or queued, a to-do started, the composer, the
        // start-up) posts, or its source clears it (the next request does). Neither the
        // state's changes nor the words of work that winds down (its run, its progress,
        // a background job's end) end it.
        userAction,
    };

    StatusSource source = StatusSource::run;
    QString text;
    StatusPriority priority = StatusPriority::normal;
    End end = End::stateChange;
    std::chrono::milliseconds lasts{0}; // for End::deadline
    StatusKind kind = StatusKind::progress;
};

// The one writer of the status line under the chat and of the running flag beside it.
// The line is computed here, from the parts' state (the foreground run, the background
// jobs running and queued, the running flag) and the notices the parts post; nobody
// else composes it. The line is recomputed on every post, clear and state change, and
// when a notice's time is up (one timer, for the next to end). Main thread only.
class RunStatusLine {
public:
    // The parts' state the line is derived from, asked when it is recomputed.
    struct State {
        std::function<bool()> foregroundBusy;
        std::function<qint64()> backgroundJobsRunning;
    };

    RunStatusLine(LiveState& live, State state);
    ~RunStatusLine();
    RunStatusLine(const RunStatusLine&) = delete;
    RunStatusLine& operator=(const RunStatusLine&) = delete;

    // Puts up a notice; it replaces the one its source had up.
    void post(const StatusNotice& notice);
    // The usual notice: normal priority, until the state next has something to say.
    void post(StatusSource source, const QString& text, StatusKind kind = StatusKind::progress);
    // Takes back the notice `source` has up, if any.
    void clear(StatusSource source);

    // Whether the engine shows itself running. The line waits for `update`: the parts
    // change the flag in the middle of what they do, and say so once they are done.
    void setRunning(bool running);

    // The parts' state changed. Says whether the foreground run works (and how many
    // background jobs beside it: progress), else how many background jobs run (progress)
    // or wait (waiting), else that all is done (done); that ends the notices that last until the state changes. An idle
    // engine that still shows itself running has nothing to say, and the line stays.
    void update();

    // What the line says when all work is done.
    static QString doneLine();
    // What it says once the user stopped the work, until the next request.
    static QString stoppedLine();
    static QString stoppedTaskLine();

private:
    struct Posted {
        StatusNotice notice;
        quint64 order = 0;
        std::optional<qint64> endsAtMs; // monotonic
    };

    struct Line {
        QString text;
        StatusKind kind;
    };
    std::optional<Line> stateLine() const;
    void publish();
    void endDueNotices();
    void armTimer();

    LiveState& m_live;
    State m_state;
    // What the state last said; before it says anything, the line the engine starts with.
    Line m_stateLine;
    std::vector<Posted> m_notices; // at most one per source
    quint64 m_nextOrder = 0;
    std::shared_ptr<void> m_timer;
    std::optional<qint64> m_timerAtMs;
};
