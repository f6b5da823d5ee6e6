#pragma once

#include <QString>

// The shell runner's answer without the runner's own markers: "(no output)" reads as
// nothing and a last line "[exit N]" is dropped, so that what remains is what the
// command printed.
namespace RunnerOutput {

QString commandText(const QString& runnerAnswer);

} // namespace RunnerOutput
