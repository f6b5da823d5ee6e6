#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One buildable project folder of the sub-project list. Identified by its path.
struct SubProjectEntry {
    // The folder's own name when a scan found it, else the name its recorder gave.
    QString name;
    QString path;
    // The kind id ("apple_app", "windows_csharp", "python_server", ...).
    QString type;
    // When a scan first found the folder (its modification date) or when it was
    // recorded; the list is ordered by it, newest first.
    QDateTime createdAt;

    const QString& id() const { return path; }

    // All four fields, dates to the millisecond.
    bool operator==(const SubProjectEntry&) const = default;

    // "name", "path", "type" and "createdAt" (seconds since 2001, fraction kept).
    QJsonObject toJson() const;
    // All four keys required with their types.
    static std::optional<SubProjectEntry> fromJson(const QJsonObject& object);
};
