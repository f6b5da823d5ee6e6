#pragma once

#include "models/AgentWorkItem.h"
#include "models/ToolKind.h"

#include <QString>
#include <optional>

// Reads the shape of a large request: how many items it asks for.
namespace TaskOrchestrator {

// The user's answer to a plan choice: one offered plan by its number, all plans at
// once, or none. Stop answers a waiting choice with `skip`.
struct PlanSelection {
    enum class Kind { option, all, skip };
    Kind kind = Kind::skip;
    // The plan's number; meaningful for `option` only.
    int index = 0;

    static PlanSelection option(int n) { return {Kind::option, n}; }
    static PlanSelection all() { return {Kind::all, 0}; }
    static PlanSelection skip() { return {Kind::skip, 0}; }
    bool operator==(const PlanSelection&) const = default;
};

// The number in the first "<digits> <unit>" of the text, where the unit is pdf, file(s),
// page(s) or item(s) (the caller passes the text lower-cased); none when there is no such
// phrase or the number does not fit 64 bits.
std::optional<qint64> extractBatchCount(const QString& text);

// The kind of work-trace row a call of a tool of kind `tool` makes. A call of no
// particular kind, and an entry that is no tool call at all (the missions record their own
// steps), is terminal work, or a worker row when `entryName` contains "worker".
AgentWorkItemKind toolKind(ToolKind tool, const QString& entryName);

} // namespace TaskOrchestrator
