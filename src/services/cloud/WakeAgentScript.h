#pragma once

#include <QString>

// The text of "wake_poll.py", the small Python 3 program that the background wake agent
// runs while DUZIVE is closed: every 2.5 s it reads "wake_agent.json", asks each API base
// whether the phone wants this machine awake, and on a pending wake starts the program
// inside the installed bundle folder, unless a process already runs that program (the
// running application answers the wake itself).
namespace WakeAgentScript {

// `configPath`: the absolute path of "wake_agent.json"; `programName`: the file name of
// the executable inside the bundle folder.
QString text(const QString& configPath, const QString& programName);

// A double-quoted Python string literal whose value is `value`: "\" and the quote
// escaped, control characters as \x escapes, everything else (non-ASCII letters too) as
// it is, the file being UTF-8.
QString pythonString(const QString& value);

} // namespace WakeAgentScript
