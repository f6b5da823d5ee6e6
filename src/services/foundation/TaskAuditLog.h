#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <tl/expected.hpp>

// The permanent, append-only record of actions with side effects (files written,
// copied, moved or deleted, tools run, backups restored, silent repairs, documents
// generated): one JSON object per line of "audit.jsonl" in the logs folder, oldest
// first. Nothing in the program shortens or rewrites the file. Any thread may call in.
namespace TaskAuditLog {

inline constexpr const char* kFileName = "audit.jsonl";
// How many entries the chat's "what was done" summary shows.
inline constexpr int kSummaryLimit = 25;

// One recorded action.
struct Entry {
    QUuid id;
    QDateTime timestamp;
    QString action;
    QString detail; // already redacted
    std::optional<QString> projectPath;
    bool success = false;

    bool operator==(const Entry&) const = default;

    // "id" (upper-case UUID), "timestamp" (seconds since 2001, with a fraction),
    // "action", "detail", "success", and "projectPath" only when there is one.
    QJsonObject toJson() const;
    // All keys but "projectPath" are required; "projectPath" may be missing or null. The
    // entry, or the first problem, naming its key.
    static tl::expected<Entry, QString> fromJson(const QJsonObject& json);
};

// The file the entries go to.
QString filePath();

// Appends one entry: a new id, the current time, the action and project path as
// given, the detail with its secrets masked. A failure loses that one entry quietly.
// Concurrent calls each append one whole line.
void record(const QString& action, const QString& detail,
            const std::optional<QString>& projectPath, bool success);

// The newest `limit` lines of the file, newest first, leaving out lines that do not
// decode (so the list may be shorter than `limit`). Empty when there is no file.
QList<Entry> recent(int limit);

// A Markdown summary of recent(limit) for the chat.
QString formatSummary(int limit);

} // namespace TaskAuditLog
