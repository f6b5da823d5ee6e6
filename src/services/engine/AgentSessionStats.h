#pragma once

#include <QString>
#include <QtGlobal>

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

    bool operator==(const AgentSessionStats&) const = default;

    // Counts one tool call by its exact name.
    void record(const QString& name);
    // Counts a write or build whose output does not report a failure.
    void recordSuccess(const QString& name, const QString& output);
    // "Explored 3 files, 1 search, 2 terminal"; never empty.
    QString summaryLine() const;
};
