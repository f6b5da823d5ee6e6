#include "services/foundation/TaskAuditLog.h"

#include "models/RecordJson.h"
#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/PlatformPaths.h"
#include "platform/Text.h"
#include "services/foundation/SecretRedactor.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>
#include <mutex>

namespace TaskAuditLog {

namespace {

// Appends and reads of this process take turns, so that two entries recorded at the
// same moment never share a line and a reader never sees half a line of ours.
std::mutex& fileLock()
{
    static std::mutex lock;
    return lock;
}

// Nothing when the bytes are not valid UTF-8 or not a JSON object.
std::optional<QJsonObject> parseLine(const QByteArray& line)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    decoder(line);
    if (decoder.hasError())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QJsonObject Entry::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), RecordJson::uuidText(id)},
        {QStringLiteral("timestamp"), DateCodec::toReferenceSeconds(timestamp)},
        {QStringLiteral("action"), action},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("success"), success},
    };
    if (projectPath)
        json.insert(QStringLiteral("projectPath"), *projectPath);
    return json;
}

tl::expected<Entry, QString> Entry::fromJson(const QJsonObject& json)
{
    RecordJson::Reader reader(json);
    Entry entry;
    entry.id = reader.uuid(QStringLiteral("id"));
    entry.timestamp = DateCodec::fromReferenceSeconds(reader.number(QStringLiteral("timestamp")));
    entry.action = reader.string(QStringLiteral("action"));
    entry.detail = reader.string(QStringLiteral("detail"));
    entry.projectPath = reader.optionalString(QStringLiteral("projectPath"));
    entry.success = reader.boolean(QStringLiteral("success"));
    return reader.result(entry);
}

QString filePath()
{
    return PlatformPaths::logs() + QLatin1Char('/') + QLatin1String(kFileName);
}

void record(const QString& action, const QString& detail,
            const std::optional<QString>& projectPath, bool success)
{
    const Entry entry{QUuid::createUuid(), Clock::shared().now(), action,
                      SecretRedactor::redact(detail), projectPath, success};
    QByteArray line = QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact) + '\n';

    std::lock_guard guard(fileLock());
    QDir().mkpath(PlatformPaths::logs());
    QFile file(filePath());
    // Append mode puts every write at the end of the file, also after another
    // process's writes; unbuffered, the whole line goes out in one write.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return;
    // A line cut off earlier (a crash mid-write) must not swallow this one.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n")
        line.prepend('\n');
    file.write(line);
    file.close();
}

QList<Entry> recent(int limit)
{
    if (limit <= 0)
        return {};
    QByteArray contents;
    {
        std::lock_guard guard(fileLock());
        QFile file(filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        contents = file.readAll();
    }
    QList<QByteArray> lines = contents.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.isEmpty(); });
    if (lines.size() > limit)
        lines = lines.mid(lines.size() - limit);

    QList<Entry> entries;
    for (const QByteArray& line : std::as_const(lines)) {
        if (const std::optional<QJsonObject> json = parseLine(line)) {
            if (tl::expected<Entry, QString> entry = Entry::fromJson(*json))
                entries.prepend(std::move(*entry));
        }
    }
    return entries;
}

QString formatSummary(int limit)
{
    const QList<Entry> entries = recent(limit);
    if (entries.isEmpty())
        return QStringLiteral("No audit log entries yet.");
    QStringList lines;
    lines << QStringLiteral("**Task audit log** (last %1 actions):").arg(entries.size());
    for (const Entry& entry : entries) {
        lines << (entry.success ? QStringLiteral("\u2713") : QStringLiteral("\u2717"))
                     + QStringLiteral(" `") + DateCodec::toIso8601(entry.timestamp)
                     + QStringLiteral("` **") + entry.action + QStringLiteral("** \u2014 ")
                     + Text::prefix(entry.detail, 80);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace TaskAuditLog
