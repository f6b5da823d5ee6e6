#pragma once

#include "models/RequestOrigin.h"
#include "platform/CancelToken.h"
#include "services/engine/common/AgentSessionStats.h"

#include <QUuid>
#include <optional>

// What belongs to one agent run rather than to the engine: its tool counters and the
// token that stops it. Several runs may be suspended at once (the foreground run, a
// background job, a concurrent task); each owns its context, so one run's tool calls
// never move another run's counters under its plan checks. The creator keeps it alive
// for as long as any of its tool calls runs.
struct AgentRunContext {
    AgentSessionStats stats;
    // Stops the run at its next step and ends its running model and tool calls.
    CancelToken cancel;
    // The foreground run's counters are the ones the engine shows.
    bool publishesStats = true;
    // The task row the run's own thinking lines and live status go to: the foreground
    // task's, or the row of the job it carries out; none when it has no row. Read at the
    // run's start, so a run never writes into the row of another that interleaves with it.
    std::optional<QUuid> taskRow;
    // Whom the run works for; its tool calls carry it, so work from another device is
    // confirmed here first.
    RequestOrigin origin = RequestOrigin::typed;
    // The corrective messages the run has sent for replies that left planned work undone.
    int corrections = 0;
};

// Thrown out of a run that was stopped at a step boundary. Carries nothing: the stop
// itself is what the user asked for.
struct AgentRunCancelled {
};
