/*
 * Every change to the log is a read, edit and rewrite of the whole file under one mutex, so
 * concurrent writers cannot lose each other's entries. recordLater() adds a second level of order
 * by chaining batches on the work pool, each running record() entry by entry.
 * shouldPreferRemoteOffload() reads the result back, relying on the newest entries standing first.
 */
#include "services/resources/StabilityLogStore.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/JsonFile.h"
#include "platform/PlatformPaths.h"
#include "platform/WorkPool.h"
#include "services/foundation/SecretRedactor.h"
#include "services/resources/ResourceSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <mutex>
#include <optional>

namespace StabilityLogStore {

namespace {

std::mutex& fileMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<Entry> decodeEntry(const QJsonValue& value)
{
    // All four fields are required with their exact types; a missing key reads as undefined and
    // fails the same tests.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue kind = object.value(QLatin1String("kind"));
    const QJsonValue detail = object.value(QLatin1String("detail"));
    const QJsonValue pressure = object.value(QLatin1String("memoryPressure"));
    const QJsonValue recordedAt = object.value(QLatin1String("recordedAt"));
    if (!kind.isString() || !detail.isString() || !pressure.isString() || !recordedAt.isDouble())
        return std::nullopt;
    return Entry{kind.toString(), detail.toString(), pressure.toString(),
                 DateCodec::fromReferenceSeconds(recordedAt.toDouble())};
}

// Missing: no file. An entry that fails to decode spoils the whole list, as it did for
// the decoder this format comes from.
enum class Loaded { Missing, Entries, Damaged };

// The caller must hold fileMutex(). The mutex is not recursive, so code that already holds it has
// to call this and not load(), which would lock again.
Loaded loadLocked(QList<Entry>& entries)
{
    entries.clear();
    const JsonFile::ReadResult read = JsonFile::read(filePath(), JsonFile::Shape::Array);
    if (read.state == JsonFile::ReadResult::State::Missing)
        return Loaded::Missing;
    if (!read.loaded())
        return Loaded::Damaged; // already set aside by JsonFile
    const QJsonArray array = read.document.array();
    entries.reserve(array.size());
    for (const QJsonValue& value : array) {
        const auto entry = decodeEntry(value);
        if (!entry) {
            // Drops the entries decoded so far, so a caller never takes part of a damaged list for
            // the whole.
            entries.clear();
            return Loaded::Damaged;
        }
        entries.append(*entry);
    }
    return Loaded::Entries;
}

// One JSON value in compact form, with "/" escaped as the format's first writer did.
QByteArray jsonScalar(const QJsonValue& value)
{
    // QJsonDocument takes only an array or object at the top, so the value is wrapped in an array
    // and the brackets are cut off again: a/b becomes ["a/b"], then "a/b", and with the slash
    // escaped "a\/b".
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    text = text.mid(1, text.size() - 2);
    if (value.isString())
        text.replace("/", "\\/");
    return text;
}

} // namespace

QString filePath()
{
    return PlatformPaths::applicationSupport() + QStringLiteral("/stability-log.json");
}

QList<Entry> load()
{
    std::lock_guard lock(fileMutex());
    QList<Entry> entries;
    loadLocked(entries);
    return entries;
}

QByteArray encode(const QList<Entry>& entries)
{
    // Assembled by hand because QJsonObject sorts its keys and would put "detail" before "kind".
    // An empty list gives "[]".
    QByteArray out("[");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (i > 0)
            out += ',';
        out += "{\"kind\":" + jsonScalar(entry.kind) + ",\"detail\":" + jsonScalar(entry.detail)
            + ",\"memoryPressure\":" + jsonScalar(entry.memoryPressure)
            + ",\"recordedAt\":" + jsonScalar(DateCodec::toReferenceSeconds(entry.recordedAt)) + '}';
    }
    out += ']';
    return out;
}

void record(const QString& kind, const QString& detail, const QString& memoryPressure)
{
    // Held from the read to the write; released in between, another thread's entry could be
    // overwritten.
    std::lock_guard lock(fileMutex());
    QList<Entry> entries;
    if (loadLocked(entries) == Loaded::Damaged)
        JsonFile::setAside(filePath()); // kept for a look, never overwritten
    // A missing file leaves the list empty, so this entry starts a new log. Prepending keeps the
    // newest first, which lets the resize below drop the oldest: with 80 on disk, the 81st falls
    // off the end.
    entries.prepend(Entry{kind, SecretRedactor::redact(detail), memoryPressure, Clock::shared().now()});
    if (entries.size() > kMaxEntries)
        entries.resize(kMaxEntries);
    JsonFile::write(filePath(), encode(entries), JsonFile::Mode::Private);
}

QFuture<void> recordLater(const QList<PendingEntry>& entries)
{
    // Each batch waits for the one before it, so that the file's order is the order in
    // which the events happened.
    static std::mutex tailMutex;
    // The last batch queued, guarded by tailMutex and not by fileMutex(), so callers do not wait
    // here for file work.
    static QFuture<void> tail;
    auto work = [entries] {
        for (const PendingEntry& entry : entries)
            record(entry.kind, entry.detail, entry.memoryPressure);
    };
    std::lock_guard lock(tailMutex);
    // A default-constructed future counts as finished, so the first call takes this branch. A
    // cancelled one must take it too, since a continuation attached to it would not run.
    if (tail.isFinished() || tail.isCanceled())
        tail = WorkPool::run(std::move(work));
    else
        tail = tail.then(WorkPool::pool(), std::move(work));
    return tail;
}

bool shouldPreferRemoteOffload(const QString& request)
{
    // Consent decides without touching the file, and so does a request without a keyword. The list
    // is narrower than looksHeavy(): "build" and "scaffold" are missing here.
    if (ResourceSettings::preferRemoteOffload.value())
        return true;
    static const QStringList keywords{QStringLiteral("deploy"), QStringLiteral("website"), QStringLiteral("research"),
                                      QStringLiteral("army"),   QStringLiteral("full app"), QStringLiteral("image")};
    const QString lower = request.toLower();
    if (std::none_of(keywords.begin(), keywords.end(), [&](const QString& word) { return lower.contains(word); }))
        return false;
    const QList<Entry> entries = load();
    int underPressure = 0;
    // A log shorter than the window is read to its end. Entries of any kind count, by their
    // pressure alone: warning, normal, critical makes 2 and gives true.
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), kRecentWindow); ++i) {
        const QString& pressure = entries[i].memoryPressure;
        if (pressure == QLatin1String("critical") || pressure == QLatin1String("warning"))
            ++underPressure;
    }
    return underPressure >= 2;
}

} // namespace StabilityLogStore
