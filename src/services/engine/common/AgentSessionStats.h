#pragma once

#include "models/ToolKind.h"

#include <QString>
#include <QtGlobal>

struct ToolResult;
struct ToolSpec;

// The tool counters of one run, and the "Explored …" line made from them.
struct AgentSessionStats {
    qint64 filesRead = 0;
    qint64 filesEdited = 0;
    qint64 filesWritten = 0;
    qint64 searches = 0;
    qint64 terminalRuns = 0;
    qint64 browserActions = 0;
    qint64 otherTools = 0;
    qint64 mutationsSucceeded = 0;
    qint64 buildsSucceeded = 0;
    // Builds that could not run on this system, and the first one's reason in plain words.
    qint64 buildsNotRunHere = 0;
    QString notBuiltHereReason;
    // Writes and edits that changed a source a build compiles (or whose path is unknown).
    qint64 compiledSourcesChanged = 0;

    bool operator==(const AgentSessionStats&) const = default;

    // Counts one tool call by what its tool declares it to be.
    void record(ToolKind kind);
    // Counts a write, edit or project build of `tool` that succeeded and whose output
    // reports no error; a build that could not run here is counted apart.
    void recordSuccess(const ToolSpec& tool, const ToolResult& result);
    // Whether any tool call was counted.
    bool anyCall() const
    {
        return filesRead + filesEdited + filesWritten + searches + terminalRuns + browserActions + otherTools > 0;
    }
    // "Explored 3 files, 1 search, 2 terminal"; never empty.
    QString summaryLine() const;
};
