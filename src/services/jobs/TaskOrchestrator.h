#pragma once

#include "models/AgentWorkItem.h"
#include "models/ToolKind.h"

#include <QString>
#include <QStringList>
#include <optional>

// Splits one large request over parallel workers and reads its shape: how many items it
// asks for, and what kind of work a tool call is.
namespace TaskOrchestrator {

// The most workers one request is split over.
inline constexpr int kMaxParallelWorkers = 64;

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

// One prompt per worker, so that workers on one project never edit the same files: each
// gets a role, the files only it may edit and its task from a table of eight roles chosen
// by the request (Apple, Python or general; workers past the eighth take the rows again),
// and the files of up to four other workers it must leave alone. Below two workers the
// request itself is the only prompt; at most 64 prompts. Pure.
QStringList parallelWorkerSlices(const QString& basePrompt, int workerCount);

// The labels of a slice's lines that name its role and its files.
inline constexpr char kSliceRoleLabel[] = "YOUR ROLE: ";
inline constexpr char kSliceFilesLabel[] = "YOUR FILES ONLY: ";
// The rest of the line after the first `label` in a slice, untrimmed; none when the slice
// has no such line.
std::optional<QString> sliceField(const QString& slice, const char* label);

// The prompts of a team that works through a batch: when the request names more items
// than there are workers, each worker (1 to 64 of them) gets its range of the items, the
// first workers one item more when they do not divide evenly; otherwise the parallel
// slices. Pure.
QStringList workerPrompts(const QString& basePrompt, int workerCount);

// The kind of work-trace row a call of a tool of kind `tool` makes. A call of no
// particular kind, and an entry that is no tool call at all (the missions record their own
// steps), is terminal work, or a worker row when `entryName` contains "worker".
AgentWorkItemKind toolKind(ToolKind tool, const QString& entryName);

} // namespace TaskOrchestrator
