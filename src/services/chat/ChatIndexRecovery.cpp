#include "services/chat/ChatIndexRecovery.h"

#include "platform/JsonFile.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/foundation/StudioLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace ChatIndexRecovery {

namespace {

QStringList messageFileNames()
{
    // The folder as saved: what waits to be written lands first (a rare path, and the
    // files are read here anyway).
    ChatSessionFiles::flush();
    return QDir(ChatSessionFiles::baseDir()).entryList(QDir::Files, QDir::Name);
}

// The records of the damaged file that are still complete, in file order.
QList<ChatSessionRecord> salvage(const QByteArray& damaged)
{
    QList<ChatSessionRecord> records;
    const QJsonDocument document = QJsonDocument::fromJson(damaged);
    for (const QJsonValue& value : document.array()) {
        if (const auto r = ChatSessionRecord::fromJson(value.toObject()))
            records.append(*r);
    }
    return records;
}

// A record for a message file that no index entry names. Its project is unknown, so
// the chat goes to Home; the title comes from its messages as when it was saved.
std::optional<ChatSessionRecord> recordFor(const QUuid& id, const QFileInfo& file)
{
    const auto messages = ChatSessionFiles::readMessages(id);
    if (!messages) {
        StudioLog::warn(QStringLiteral("Chat session file could not be read and was left in place: %1")
                            .arg(file.fileName()));
        return std::nullopt;
    }
    const QDateTime savedAt = file.lastModified().toUTC();
    QDateTime createdAt = messages->isEmpty() ? savedAt : messages->first().date;
    if (!createdAt.isValid() || createdAt > savedAt)
        createdAt = savedAt;
    return ChatSessionRecord{id, QString(), ChatSessionCodec::title(*messages, QStringLiteral("New chat")),
                             createdAt, savedAt};
}

} // namespace

bool keepCopy()
{
    const QString path = ChatSessionFiles::indexPath();
    const QString target = JsonFile::copyAside(path);
    if (target.isEmpty()) {
        StudioLog::error(QStringLiteral("Chat index could not be read nor copied aside: %1").arg(path));
        return false;
    }
    StudioLog::warn(QStringLiteral("Chat index could not be read; kept as %1 and rebuilt from the session files")
                        .arg(QFileInfo(target).fileName()));
    return true;
}

bool hasMessageFiles()
{
    const QStringList names = messageFileNames();
    return std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
        return ChatSessionFiles::sessionIdFromFileName(name).has_value();
    });
}

QList<ChatSessionRecord> rebuild(const QByteArray& damaged)
{
    QList<ChatSessionRecord> records = salvage(damaged);
    QSet<QUuid> known;
    for (const ChatSessionRecord& r : records)
        known.insert(r.id);

    QList<ChatSessionRecord> rebuilt;
    const QString folder = ChatSessionFiles::baseDir();
    for (const QString& name : messageFileNames()) {
        const auto id = ChatSessionFiles::sessionIdFromFileName(name);
        if (!id || known.contains(*id))
            continue;
        if (auto r = recordFor(*id, QFileInfo(folder + QLatin1Char('/') + name)))
            rebuilt.append(*r);
    }
    records.append(ChatSessionRecord::newestFirst(rebuilt));
    return records;
}

} // namespace ChatIndexRecovery
