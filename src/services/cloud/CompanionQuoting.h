#pragma once

#include <QString>

// Text placed into what the phone link's helpers read (the bridge's Python script, the
// tunnel's TOML configuration) as one double-quoted string: backslash and quote escaped,
// control characters as \uXXXX, which both languages read the same way. Nothing in the
// text can end the string or start a line of its own.
namespace CompanionQuoting {

QString doubleQuoted(const QString& text);

} // namespace CompanionQuoting
