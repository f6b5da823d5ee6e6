#pragma once

#include <QString>

// The shell runner's answer without the runner's own markers: "(no output)" reads as
// nothing and a last line "[exit N]" is dropped, so that what remains is what the
// command printed.
namespace RunnerOutput {

QString commandText(const QString& runnerAnswer);

// Whether the command ran and exited with status zero: no "Error: " from the runner
// (a start failure, a time-out, a stop) and no "[exit N]" at the end.
bool succeeded(const QString& runnerAnswer);

// The last `count` lines of a command's output (all of it when it has fewer), where a
// build or a script says how it ended.
QString lastLines(const QString& text, int count);

} // namespace RunnerOutput
