#pragma once

#include <QString>

namespace Shell {

// POSIX single quotes; a quote inside becomes '\''. Every name or path placed into a
// command line goes through here.
QString quote(const QString& value);

} // namespace Shell
