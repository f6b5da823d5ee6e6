/*
 * Translates between JSON and the plain values of the cloud project exchanges. The reply readers
 * first require an "ok" that is true and a main key of the right type, and only then read the
 * details; the body builders go the other way. Strictness differs by source: Project::fromJson()
 * refuses a record with a missing or mistyped key, while the list reader fills in defaults for
 * everything but the id and the name. Results depend on the arguments and a few constants alone.
 */
#include "services/cloud/CloudProjectCatalog.h"

#include <QJsonArray>
#include <QJsonValue>
#include <climits>

namespace CloudProjectCatalog {

namespace {

const QString kCatalogOk = QStringLiteral("ok");

// Empty text stands for a missing key as well as for a value of another type, so callers for whom
// that matters test the type first.
QString catalogString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// A JSON number without a fractional part; 0 otherwise.
int catalogInteger(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    const qint64 whole = value.toInteger();
    // 3.0 gives 3. For 2.5 toInteger() falls back to 0, which differs from 2.5, so the result is
    // 0. 3000000000 is whole but above INT_MAX and also gives 0, rather than being cut down to
    // some other number.
    return double(whole) == number && whole >= INT_MIN && whole <= INT_MAX ? int(whole) : 0;
}

// Only the JSON boolean true counts; the number 1 or the text "true" does not.
bool catalogAnswered(const QJsonObject& reply)
{
    const QJsonValue ok = reply.value(kCatalogOk);
    return ok.isBool() && ok.toBool();
}

} // namespace

// The keys and value types must stay in step with fromJson(), or what is written here would not
// read back.
QJsonObject Project::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), description},
            {QStringLiteral("platform"), platform},
            {QStringLiteral("version"), version},
            {QStringLiteral("file_count"), fileCount},
            {QStringLiteral("updated_at"), updatedAt}};
}

std::optional<Project> Project::fromJson(const QJsonObject& object)
{
    // The types are checked up front because catalogString() would turn a wrong one into empty
    // text without a sign.
    for (const char* key : {"id", "name", "description", "platform", "updated_at"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    for (const char* key : {"version", "file_count"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        // A version of 1.5 refuses the record: toInteger() gives 0 for it, which is not 1.5.
        if (!value.isDouble() || double(value.toInteger()) != value.toDouble())
            return std::nullopt;
    }
    return Project{catalogString(object, QStringLiteral("id")),
                   catalogString(object, QStringLiteral("name")),
                   catalogString(object, QStringLiteral("description")),
                   catalogString(object, QStringLiteral("platform")),
                   catalogInteger(object, QStringLiteral("version")),
                   catalogInteger(object, QStringLiteral("file_count")),
                   catalogString(object, QStringLiteral("updated_at"))};
}

const QSet<QString>& blockedIds()
{
    // isBlocked() looks up the lower-cased id, so an entry containing a capital letter would never
    // match.
    static const QSet<QString> ids{QStringLiteral("duzive-studio"), QStringLiteral("duzivestudio"),
                                   QStringLiteral("vodozev-core"), QStringLiteral("vodozevcore")};
    return ids;
}

bool isBlocked(const QString& id)
{
    return blockedIds().contains(id.toLower());
}

std::optional<QString> idRefusal(const QString& id)
{
    // "." and ".." would name the scratch folder itself and its parent, and a separator would make
    // more than one component. The dots are compared as whole ids, so "a..b" is accepted.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") || id.contains(QLatin1Char('/'))
        || id.contains(QLatin1Char('\\')) || id.contains(QChar(0)))
        return QStringLiteral("\"%1\" is not a valid cloud project id").arg(id);
    return std::nullopt;
}

std::optional<QList<Project>> listFromReply(const QJsonObject& reply)
{
    const QJsonValue projects = reply.value(QStringLiteral("projects"));
    if (!catalogAnswered(reply) || !projects.isArray())
        return std::nullopt;
    QList<Project> listed;
    for (const QJsonValue& element : projects.toArray()) {
        // An element that is no object refuses the whole reply, while an object without a text id
        // or name is merely left out, as a blocked project is.
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        if (!object.value(QStringLiteral("id")).isString() || !object.value(QStringLiteral("name")).isString())
            continue;
        const QString id = object.value(QStringLiteral("id")).toString();
        if (isBlocked(id))
            continue;
        listed.append(Project{id, catalogString(object, QStringLiteral("name")),
                              catalogString(object, QStringLiteral("description")),
                              catalogString(object, QStringLiteral("platform")),
                              catalogInteger(object, QStringLiteral("version")),
                              catalogInteger(object, QStringLiteral("file_count")),
                              catalogString(object, QStringLiteral("updated_at"))});
    }
    // An empty list is a valid answer, meaning nothing to show; only a missing value says that the
    // reply did not count.
    return listed;
}

std::optional<Project> createdFromReply(const QJsonObject& reply, const QString& askedPlatform)
{
    const QJsonValue value = reply.value(QStringLiteral("project"));
    if (!catalogAnswered(reply) || !value.isObject())
        return std::nullopt;
    const QJsonObject project = value.toObject();
    if (!project.value(QStringLiteral("id")).isString() || !project.value(QStringLiteral("name")).isString())
        return std::nullopt;
    const QJsonValue platform = project.value(QStringLiteral("platform"));
    // Only the id, the name and the platform come from the reply. The description is fixed, both
    // counters start at 0 and the update time stays empty, whatever the reply holds; a platform
    // that is not text falls back to the one asked for.
    return Project{project.value(QStringLiteral("id")).toString(),
                   project.value(QStringLiteral("name")).toString(),
                   QStringLiteral("Your private project"),
                   platform.isString() ? platform.toString() : askedPlatform,
                   0,
                   0,
                   QString()};
}

std::optional<PulledProject> pulledFromReply(const QJsonObject& reply, const QString& projectId)
{
    const QJsonValue files = reply.value(QStringLiteral("files"));
    if (!catalogAnswered(reply) || !files.isObject())
        return std::nullopt;
    PulledProject pulled{projectId, catalogInteger(reply, QStringLiteral("version")), {}};
    const QJsonObject object = files.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not text refuses the whole pull, so the caller never takes a partial
        // set of files for the complete project. The paths are not judged here;
        // CloudProjectFolder::writePulled() checks them before writing.
        if (!it.value().isString())
            return std::nullopt;
        pulled.files.insert(it.key(), it.value().toString());
    }
    return pulled;
}

QJsonObject createBody(const QString& name, const QString& platform, const QString& projectId)
{
    QJsonObject body{{QStringLiteral("name"), name}, {QStringLiteral("platform"), platform}};
    // Without an id the key is left out altogether instead of being sent as empty text.
    if (!projectId.isEmpty())
        body.insert(QStringLiteral("project_id"), projectId);
    return body;
}

QJsonObject pullBody(const QString& projectId)
{
    return {{QStringLiteral("project_id"), projectId}};
}

QJsonObject pushBody(const QString& projectId, const QList<FileChange>& changes)
{
    QJsonArray array;
    for (const FileChange& change : changes) {
        QJsonObject object{{QStringLiteral("path"), change.relativePath}};
        // Deletion wins: a change that also carries text goes up without it, so no entry has both
        // keys.
        if (change.deleted)
            object.insert(QStringLiteral("deleted"), true);
        else if (change.content)
            object.insert(QStringLiteral("content"), *change.content);
        array.append(object);
    }
    return {{QStringLiteral("project_id"), projectId}, {QStringLiteral("changes"), array}};
}

} // namespace CloudProjectCatalog
