#include "services/chat/ChatIndexRecovery.h"

#include "platform/PrivateFile.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/foundation/StudioLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace ChatIndexRecovery {

namespace {

void setAside()
{
    const QString path = ChatSessionFiles::indexPath();
    if (!QFileInfo::exists(path))
        return;
    const QString target = PrivateFile::moveAside(path);
    if (target.isEmpty()) {
        StudioLog::error(QStringLiteral("Chat index could not be read nor moved aside: %1").arg(path));
        return;
    }
    StudioLog::warn(QStringLiteral("Chat index could not be read; kept as %1 and rebuilt from the session files")
                        .arg(QFileInfo(target).fileName()));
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
std::optional<ChatSessionRecord> rebuild(const QUuid& id, const QFileInfo& file)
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

QList<ChatSessionRecord> recover(const QByteArray& damaged)
{
    setAside();
    QList<ChatSessionRecord> records = salvage(damaged);
    QSet<QUuid> known;
    for (const ChatSessionRecord& r : records)
        known.insert(r.id);

    QList<ChatSessionRecord> rebuilt;
    const QFileInfoList files = QDir(ChatSessionFiles::baseDir()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const auto id = ChatSessionFiles::sessionIdFromFileName(file.fileName());
        if (!id || known.contains(*id))
            continue;
        if (auto r = rebuild(*id, file))
            rebuilt.append(*r);
    }
    records.append(ChatSessionRecord::newestFirst(rebuilt));
    return records;
}

} // namespace ChatIndexRecovery
