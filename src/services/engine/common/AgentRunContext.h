#pragma once

#include "models/RequestOrigin.h"
#include "platform/CancelToken.h"
#include "services/foundation/WorkspacePath.h"
#include "services/engine/common/AgentSessionStats.h"
#include "services/understanding/RequestReading.h"

#include <QString>
#include <QUuid>
#include <optional>

// What belongs to one agent run rather than to the engine: its tool counters, its build
// state and the token that stops it. Several runs may be suspended at once (the foreground run, a
// background job, a concurrent task); each owns its context, so one run's tool calls
// never move another run's counters under its plan checks. The creator keeps it alive
// for as long as any of its tool calls runs.
struct AgentRunContext {
    AgentSessionStats stats;
    // Stops the run at its next step and ends its running model and tool calls.
    CancelToken cancel;
    // The foreground run's counters are the ones the engine shows.
    bool publishesStats = true;
    // The Xcode builds the run's calls started and the last build error they reported
    // (none once a build succeeded): what its live status words.
    qint64 xcodeBuildAttempt = 0;
    std::optional<QString> lastBuildError;
    // Whether the run's build state is also the engine's, which the live status and the
    // completion read: the foreground run's and a task's beside it, and the steps they
    // run on their behalf (a scaffold, the on-complete actions), never a background
    // job's, whose failing build is not the foreground's diagnosis.
    bool publishesBuildState = true;
    // The task row the run's own thinking lines and live status go to: the foreground
    // task's, or the row of the job it carries out; none when it has no row. Read at the
    // run's start, so a run never writes into the row of another that interleaves with it.
    std::optional<QUuid> taskRow;
    // Whom the run works for; its tool calls carry it, so work from another device is
    // confirmed here first.
    RequestOrigin origin = RequestOrigin::typed;
    // The folder the run works in, made once when the run starts; none without a project.
    std::optional<WorkspacePath> projectRoot;
    // What the run's task is, read once when the run starts (the request's own reading
    // when the run works on the request): its intent, job and flags.
    RequestReading reading;
    // The corrective messages the run has sent for replies that left planned work undone.
    int corrections = 0;
};

// Thrown out of a run that was stopped at a step boundary. Carries nothing: the stop
// itself is what the user asked for.
struct AgentRunCancelled {
};
