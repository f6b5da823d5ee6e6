#pragma once

#include "services/tools/ShellRunner.h"
#include "services/tools/ToolResult.h"

// A play, build or launch command of a game: it did what it was asked when the runner ran
// it (not cancelled, not timed out, started at all) and it exited with status zero. The
// text is the command's output as the runner words it.
namespace GameCommandResult {

inline ToolResult of(ToolExecutor::TerminalRun run)
{
    if (!run.exitedZero)
        run.result.ok = false;
    // Only the program's own output says it failed when it still exits zero, and it says
    // so with a leading "Error", as the agent's terminal tools read it.
    ToolExecutor::markCommandErrorOutput(run.result);
    return run.result;
}

} // namespace GameCommandResult
