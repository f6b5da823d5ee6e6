/*
 * Gives tests of the live writers a full set of them around one live state, without an engine. The
 * writers ask a host for task, job and busy state and hand it progress; the host here answers from
 * plain fields that a test sets, and records what it is handed. A test calls a writer, moves the
 * clock if needed, and reads the result from the live state or the host.
 */
#pragma once

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/engine/live/ProgressPulse.h"
#include "services/engine/live/ReasoningStream.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/live/TerminalStreamRelay.h"
#include "services/jobs/AgentTaskManager.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

// A host that records what the live writers ask of the engine.
class RecordingLiveHost : public LiveStateHost {
public:
    // One report as it arrived. An unset model means that none was given, which is not the same as
    // an empty name.
    struct Progress {
        double fraction = 0;
        QString phase;
        QString detail;
        std::optional<QString> model;
    };

    std::optional<QUuid> taskRow;
    std::optional<QUuid> concurrentTask;
    bool foregroundBusy = false;
    std::optional<QUuid> foregroundTask;
    std::optional<ParsedUserJob> job;
    int buildAttempt = 0;
    qint64 backgroundJobs = 0;
    int pushes = 0;
    int terminalShown = 0;
    QList<Progress> progress;

    std::optional<QUuid> liveTaskRow() const override { return taskRow; }
    // An unset optional equals no id, so with both fields unset no task is live, not even one with
    // a null id.
    bool isLiveTask(const QUuid& id) const override { return concurrentTask == id || foregroundTask == id; }
    bool liveForegroundBusy() const override { return foregroundBusy; }
    std::optional<QUuid> liveForegroundTaskID() const override { return foregroundTask; }
    qint64 liveBackgroundJobCount() const override { return backgroundJobs; }
    const ModelRegistry* liveRegistry() const override { return nullptr; }
    const std::optional<ParsedUserJob>& liveForegroundJob() const override { return job; }
    int liveBuildAttempt() const override { return buildAttempt; }
    void applyLiveProgress(double fraction, const QString& phase, const QString& detail,
                           const std::optional<QString>& model) override
    {
        progress.append({fraction, phase, detail, model});
    }
    void pushLiveState() override { ++pushes; }
    void showTerminal() override { ++terminalShown; }
};

// One live state with its writers, as an engine owns them, over a recording host.
struct LiveParts {
    RecordingLiveHost host;
    LiveState live;
    AgentTaskManager tasks;
    // Members are built in the order they are declared, and each writer is handed earlier ones, so
    // a part has to stand below everything it is given.
    ChatRows rows{live};
    // Both functions read the host when they are called, so a test can change its fields after
    // construction. They hold the address of this object, so the parts must stay where they were
    // built.
    RunStatusLine statusLine{live, {[this] { return host.foregroundBusy; }, [this] { return host.backgroundJobs; }}};
    ActivityRecorder recorder{live, rows, host, tasks};
    ReasoningTrace trace{live, host, recorder};
    ReasoningStream stream{live, rows, recorder};
    TerminalStreamRelay terminal{host, recorder};
    ProgressPulse pulse{host, live};
};

// Fresh live parts in a private home, on a clock the test drives.
class LiveStateFixture : public ::testing::Test {
protected:
    TestHome home;
    // Declared before the parts, so the test's clock is in place when they are built and is still
    // there when they are destroyed.
    TestClock::Scope clockScope;
    LiveParts parts;
    // These are only shorter names for members of the parts, and so must come after them.
    RecordingLiveHost& host = parts.host;
    LiveState& live = parts.live;
    ChatRows& rows = parts.rows;
    RunStatusLine& statusLine = parts.statusLine;
    ActivityRecorder& recorder = parts.recorder;
    ReasoningTrace& trace = parts.trace;
    ReasoningStream& stream = parts.stream;
    TerminalStreamRelay& terminal = parts.terminal;
    ProgressPulse& pulse = parts.pulse;

    // `count` copies of an emoji: one character each, two UTF-16 units, so a length
    // counted in units is off by half.
    static QString emoji(qsizetype count) { return QStringLiteral("😀").repeated(count); }
};
