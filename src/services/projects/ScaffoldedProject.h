#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One recorded project: its display name, folder, kind text and when it was recorded.
// Identified by its path.
struct ScaffoldedProject {
    QString name;
    QString path;
    QString type;
    QDateTime createdAt;

    const QString& id() const { return path; }

    bool operator==(const ScaffoldedProject&) const = default;

    // "name", "path", "type" and "createdAt" (seconds since 2001).
    QJsonObject toJson() const;
    // All four keys required with their types.
    static std::optional<ScaffoldedProject> fromJson(const QJsonObject& object);

    // The key under which two names mean one project: trimmed, lower-cased, and only
    // a-z and 0-9 kept ("My App", "my-app" and "MyApp" are all "myapp").
    static QString logicalNameKey(const QString& name);
};
