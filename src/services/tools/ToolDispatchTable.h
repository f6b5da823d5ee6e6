#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The accepted tool names (the catalogue's names and their alternative names). Names
// listed together reach the same handler under its main name; no handler looks at which
// of its names was used.
namespace ToolExecutor {

// The main name for an accepted name (exact, case-sensitive), or none.
std::optional<QString> mainToolName(const QString& name);

// Every accepted name, in the order of the table.
QStringList acceptedToolNames();

// The table's rows: each main name followed by its alternative names.
const QList<QStringList>& acceptedNameRows();

} // namespace ToolExecutor
