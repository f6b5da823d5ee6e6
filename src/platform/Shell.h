#pragma once

#include <QString>

namespace Shell {

// POSIX single quotes; a quote inside becomes '\''. Every name or path placed into a
// command line goes through here.
QString quote(const QString& value);

// One word of a command line as the program receives it: its quoted parts ('…' as they
// stand, "…" with their escapes) and escaped characters unquoted, so that what quote()
// made comes back whole. The word holds no unquoted blank.
QString unquote(const QString& word);

} // namespace Shell
