#pragma once

#include "ScriptedAgentModel.h"

#include <QString>
#include <functional>

class AppUnderBench;

// Drives one measured agent run in a benchmark child, as a user would: the project
// folder opened, Max mode, the request typed into the main window's chat panel, and a
// continuation typed whenever a run ends short of `steps` steps. Once the request of the
// step after the last arrived, prints "STEP <main cpu ns> <rss> <wall ns>" per sample,
// "RUN_END <step>" per run that ended, and ends the process. `terminalPanel` shows the
// terminal in the centre (the older scenario); otherwise the default layout stays.
namespace RunDriver {

void drive(AppUnderBench& bench, ScriptedAgentModel& model, int steps, bool terminalPanel);

// The same preparation and first request for one run that is left to end by itself;
// `typing` (when given) is called just before the request is typed, two seconds later,
// and `ended` on the main thread when the run ended. Returns the project folder (made
// already, and opened in the workspace).
QString driveOnce(AppUnderBench& bench, ScriptedAgentModel& model, std::function<void()> ended,
                  std::function<void()> typing = {});

} // namespace RunDriver
