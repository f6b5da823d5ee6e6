#pragma once

#include <QString>

// The connection line of the chat header.
namespace ConnectionLine {

// The line for a connection test's status text.
QString connectionLineFor(const QString& status);

} // namespace ConnectionLine
