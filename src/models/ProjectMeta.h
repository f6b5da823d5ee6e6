#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// What a project is, kept inside its own folder so that it travels with the project:
// ".vodozev/project-meta.json". Both the documentation writer and the implementation
// prompts read it, so the record and its file form live here, below both.
struct ProjectMeta {
    QString description;
    QString techStack;
    QString status = QStringLiteral("active");
    QString researchNotes; // Markdown
    QDateTime lastModified; // set to the clock's now whenever the record is made or saved

    bool operator==(const ProjectMeta&) const = default;

    // The file under the project folder.
    static QString relativePath() { return QStringLiteral(".vodozev/project-meta.json"); }

    // "lastModified" is seconds since 1 January 2001 with fraction.
    QJsonObject toJson() const;
    // All five keys must be there with their types; anything else is no record.
    static std::optional<ProjectMeta> fromJson(const QJsonObject& json);
};
