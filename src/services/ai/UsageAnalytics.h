#pragma once

#include "platform/Setting.h"

#include <QList>
#include <QString>

// Calls and estimated tokens spent on remote-provider models, one record per model id,
// so that the user can see what the remote provider costs. Kept in the user defaults.
namespace UsageAnalytics {

struct Record {
    QString model; // exactly as sent to the provider
    qint64 calls = 0;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;

    bool operator==(const Record&) const = default;
};

// The JSON list of records, in the order they were first made.
inline const Setting<QByteArray> storedRecords{"duzive.usage.records", QByteArray()};

// One successful call: characters / 4 (rounded down) per call, added to the model's
// record or to a new one. Safe to call from any thread; concurrent calls lose nothing.
void record(const QString& model, qint64 inputChars, qint64 outputChars);
// The stored records; none when the key is absent or does not read as a list of records.
QList<Record> load();
// Forgets every record (the stored list is removed), so counting starts anew.
void reset();
// "No usage yet. …", or a total line and one line per model, most calls first.
QString summary();

} // namespace UsageAnalytics
