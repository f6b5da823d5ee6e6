#pragma once

#include "models/AgentWorkItem.h"

#include <QString>
#include <optional>

// Reads the shape of a large request: how many items it asks for.
namespace TaskOrchestrator {

// The number in the first "<digits> <unit>" of the text, where the unit is pdf, file(s),
// page(s) or item(s) (the caller passes the text lower-cased); none when there is no such
// phrase or the number does not fit 64 bits.
std::optional<qint64> extractBatchCount(const QString& text);

// The kind of work-trace row a tool name makes; unknown names count as terminal work,
// names containing "worker" as worker rows.
AgentWorkItemKind toolKind(const QString& toolName);

} // namespace TaskOrchestrator
