#include "services/chat/ChatSessionFiles.h"

#include "platform/JsonFile.h"
#include "platform/PlatformPaths.h"
#include "platform/SerialFileWriter.h"
#include "models/RecordJson.h"
#include "services/chat/StoredChatMessageWriter.h"
#include "services/foundation/StudioLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace ChatSessionFiles {

namespace {

std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QJsonArray> parseArray(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

// The whole array decoded, or nothing when any element fails (as a plain decoder does).
template <typename Element>
std::optional<QList<Element>> decodeElements(const QJsonArray& array)
{
    QList<Element> elements;
    elements.reserve(array.size());
    for (const QJsonValue& value : array) {
        const auto element = value.isObject() ? Element::fromJson(value.toObject()) : std::nullopt;
        if (!element)
            return std::nullopt;
        elements.append(*element);
    }
    return elements;
}

template <typename Element>
std::optional<QList<Element>> decodeArray(const QByteArray& bytes)
{
    const auto array = parseArray(bytes);
    if (!array)
        return std::nullopt;
    return decodeElements<Element>(*array);
}

QByteArray indexBytes(const QList<ChatSessionRecord>& records)
{
    QJsonArray array;
    for (const ChatSessionRecord& record : records)
        array.append(record.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A save waiting for its turn: the records of the index or the messages of one session,
// as the store gave them, so that a read meanwhile needs no decoding.
struct SavedContent final : SerialFileWriter::Content {
    std::optional<QList<ChatSessionRecord>> records;
    QList<StoredChatMessage> messages;

    QByteArray bytes() const override
    {
        return records ? indexBytes(*records) : StoredChatMessageWriter::compactArray(messages);
    }
};

// The folder's one writer; it lives to the end of the process, as the pool's last write
// may, and the quit flushes it.
SerialFileWriter& writer()
{
    static auto* instance = new SerialFileWriter(JsonFile::Mode::Shared);
    return *instance;
}

// What a save still waiting makes of a read: nothing when none waits for the file; an
// empty content when the file is to be removed.
std::optional<std::shared_ptr<const SavedContent>> pendingSave(const QString& path)
{
    const auto content = writer().pending(path);
    if (!content)
        return std::nullopt;
    // This writer holds no other kind of content.
    return std::static_pointer_cast<const SavedContent>(*content);
}

} // namespace

QString baseDir()
{
    const QString path = PlatformPaths::applicationSupport() + QLatin1Char('/')
                         + QLatin1String(kFolderName);
    QDir().mkpath(path);
    return path;
}

QString indexPath()
{
    return baseDir() + QLatin1Char('/') + QLatin1String(kIndexFileName);
}

QString messageFilePath(const QUuid& sessionID)
{
    return baseDir() + QLatin1Char('/') + RecordJson::uuidText(sessionID) + QLatin1String(".json");
}

std::optional<QUuid> sessionIdFromFileName(const QString& fileName)
{
    if (!fileName.endsWith(QLatin1String(".json")))
        return std::nullopt;
    const QString stem = fileName.chopped(5);
    const auto id = RecordJson::parseUuid(stem);
    if (!id || RecordJson::uuidText(*id) != stem)
        return std::nullopt;
    return id;
}

bool writeArray(const QString& path, const QJsonArray& array)
{
    return writer().writeNow(path, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool writeIndex(const QList<ChatSessionRecord>& records)
{
    return writer().writeNow(indexPath(), indexBytes(records));
}

bool writeMessages(const QUuid& sessionID, const QList<StoredChatMessage>& messages)
{
    return writer().writeNow(messageFilePath(sessionID), StoredChatMessageWriter::compactArray(messages));
}

void queueIndex(const QList<ChatSessionRecord>& records)
{
    auto content = std::make_shared<SavedContent>();
    content->records = records;
    writer().write(indexPath(), std::move(content));
}

quint64 queueMessages(const QUuid& sessionID, const QList<StoredChatMessage>& messages)
{
    auto content = std::make_shared<SavedContent>();
    content->messages = messages;
    return writer().write(messageFilePath(sessionID), std::move(content));
}

void queueRemoval(const QUuid& sessionID)
{
    writer().remove(messageFilePath(sessionID));
}

quint64 messagesVersion(const QUuid& sessionID)
{
    return writer().version(messageFilePath(sessionID));
}

void flush()
{
    writer().flush();
}

IndexRead readIndex()
{
    IndexRead result;
    const QString path = indexPath();
    // The index is only ever saved, never removed, through the writer.
    if (const auto saved = pendingSave(path); saved && *saved && (*saved)->records) {
        result.state = IndexRead::State::Loaded;
        result.records = *(*saved)->records;
        return result;
    }
    JsonFile::ReadResult read = JsonFile::read(path, JsonFile::Shape::Array, JsonFile::OnDamage::KeepInPlace);
    if (read.state == JsonFile::ReadResult::State::Missing)
        return result;
    result.bytes = std::move(read.bytes);
    // Valid JSON whose records no longer decode is as lost as broken JSON.
    result.state = IndexRead::State::Damaged;
    // The file's JSON was parsed as it was read: decoded from that, not parsed again.
    if (read.loaded()) {
        if (auto records = decodeElements<ChatSessionRecord>(read.document.array())) {
            result.state = IndexRead::State::Loaded;
            result.records = std::move(*records);
        }
    }
    return result;
}

std::optional<QList<StoredChatMessage>> decodeMessages(const QByteArray& bytes)
{
    return decodeArray<StoredChatMessage>(bytes);
}

std::optional<QList<StoredChatMessage>> readMessages(const QUuid& sessionID)
{
    const QString path = messageFilePath(sessionID);
    if (const auto saved = pendingSave(path))
        return *saved ? std::optional<QList<StoredChatMessage>>((*saved)->messages) : std::nullopt;
    const auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return decodeMessages(*bytes);
}

QList<StoredChatMessage> readMessagesOrSetAside(const QUuid& sessionID)
{
    const QString path = messageFilePath(sessionID);
    if (const auto saved = pendingSave(path))
        return *saved ? (*saved)->messages : QList<StoredChatMessage>();
    if (!QFileInfo::exists(path))
        return {};
    if (auto messages = readMessages(sessionID))
        return *messages;
    const QString aside = JsonFile::setAside(path);
    if (aside.isEmpty())
        StudioLog::error(QStringLiteral("Chat session file could not be read nor moved aside: %1").arg(path));
    else
        StudioLog::warn(QStringLiteral("Chat session file could not be read; kept as %1")
                            .arg(QFileInfo(aside).fileName()));
    return {};
}

bool hasMessages(const QUuid& sessionID)
{
    const QString path = messageFilePath(sessionID);
    // An empty list is the file "[]".
    if (const auto saved = pendingSave(path))
        return *saved && !(*saved)->messages.isEmpty();
    const QFileInfo info(path);
    return info.isFile() && info.isReadable() && info.size() > 2;
}

} // namespace ChatSessionFiles
