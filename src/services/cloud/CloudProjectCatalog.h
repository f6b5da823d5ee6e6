#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

// The account's private cloud projects as the server lists them, and the reading and
// writing of the four project exchanges ("list", "create", "pull", "push"). Pure: any
// thread.
namespace CloudProjectCatalog {

struct Project {
    QString id;
    QString name;
    QString description;
    QString platform;
    int version = 0;
    int fileCount = 0;
    QString updatedAt; // as the server wrote it

    bool operator==(const Project&) const = default;

    // All seven keys ("id", "name", "description", "platform", "version", "file_count",
    // "updated_at"); fromJson needs every one with its type.
    QJsonObject toJson() const;
    static std::optional<Project> fromJson(const QJsonObject& object);
};

// The vendor's own projects, lower-case; never listed for an account.
const QSet<QString>& blockedIds();
bool isBlocked(const QString& id);

// A project id names one folder inside the cloud scratch folder, so it must be one
// plain path component: why `id` is not one, or none when it is.
std::optional<QString> idRefusal(const QString& id);

// The server's files of a project at a version.
struct PulledProject {
    QString projectId; // the id asked for
    int version = 0;
    QMap<QString, QString> files; // relative path -> whole text
};

// One change waiting to be pushed.
struct FileChange {
    QString relativePath; // "/"-separated, no leading or trailing "/"
    std::optional<QString> content; // the whole new text; absent for a deletion
    bool deleted = false;
    bool operator==(const FileChange&) const = default;
};

// Readers of a reply object; none when the reply does not count as an answer.
std::optional<QList<Project>> listFromReply(const QJsonObject& reply);
std::optional<Project> createdFromReply(const QJsonObject& reply, const QString& askedPlatform);
std::optional<PulledProject> pulledFromReply(const QJsonObject& reply, const QString& projectId);

// The operation's own keys of a request body (the device fields are added by the caller).
QJsonObject createBody(const QString& name, const QString& platform, const QString& projectId);
QJsonObject pullBody(const QString& projectId);
QJsonObject pushBody(const QString& projectId, const QList<FileChange>& changes);

} // namespace CloudProjectCatalog
