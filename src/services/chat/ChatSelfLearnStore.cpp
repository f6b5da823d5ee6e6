#include "services/chat/ChatSelfLearnStore.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/JsonFile.h"
#include "platform/PlatformPaths.h"
#include "platform/Text.h"
#include "services/foundation/PlatformWords.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <mutex>

namespace ChatSelfLearnStore {

namespace {

constexpr qsizetype kPrefixLength = 80;
constexpr qsizetype kMinimumPrefix = 4;
constexpr qsizetype kMinimumSuggestionPrompt = 6;
constexpr qsizetype kSuggestionHead = 40;
constexpr int kRecentCount = 12;
constexpr int kCasualLines = 6;
constexpr int kOtherLines = 4;

std::mutex& selfLearnRecordMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString normalisedPrompt(const QString& prompt)
{
    return Text::trimmed(prompt).toLower();
}

bool isSelfLearnConversationKind(const QString& kind)
{
    return kind == QLatin1String("question") || kind == QLatin1String("chat") || kind == QLatin1String("creative");
}

void saveSelfLearnEntries(const QList<Entry>& entries)
{
    QJsonArray array;
    for (const Entry& entry : entries)
        array.append(entry.toJson());
    // A failed write loses this record only; the caller goes on either way.
    JsonFile::write(fileURL(), QJsonDocument(array), JsonFile::Mode::Private);
}

QString selfLearnHintLine(const Entry& entry)
{
    return QStringLiteral("- \"") + entry.promptPrefix + QStringLiteral("\u2026\"");
}

} // namespace

QJsonObject Entry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("promptPrefix"), promptPrefix},
        {QStringLiteral("intentKind"), intentKind},
        {QStringLiteral("success"), success},
        {QStringLiteral("recordedAt"), DateCodec::toReferenceSeconds(recordedAt)},
    };
    if (tone)
        object.insert(QStringLiteral("tone"), *tone);
    return object;
}

std::optional<Entry> Entry::fromJson(const QJsonObject& object)
{
    const QJsonValue prefix = object.value(QStringLiteral("promptPrefix"));
    const QJsonValue kind = object.value(QStringLiteral("intentKind"));
    const QJsonValue success = object.value(QStringLiteral("success"));
    const QJsonValue recordedAt = object.value(QStringLiteral("recordedAt"));
    const QJsonValue tone = object.value(QStringLiteral("tone"));
    if (!prefix.isString() || !kind.isString() || !success.isBool() || !recordedAt.isDouble())
        return std::nullopt;
    if (!tone.isUndefined() && !tone.isNull() && !tone.isString())
        return std::nullopt;
    const QDateTime date = DateCodec::fromReferenceSeconds(recordedAt.toDouble());
    if (!date.isValid())
        return std::nullopt;
    Entry entry;
    entry.promptPrefix = prefix.toString();
    entry.intentKind = kind.toString();
    entry.success = success.toBool();
    entry.recordedAt = date;
    if (tone.isString())
        entry.tone = tone.toString();
    return entry;
}

QString fileURL()
{
    const QString folder = PlatformPaths::applicationSupport();
    QDir().mkpath(folder);
    return folder + QStringLiteral("/chat-self-learn.json");
}

QList<Entry> load()
{
    const QString path = fileURL();
    const JsonFile::ReadResult read = JsonFile::read(path, JsonFile::Shape::Array);
    if (!read.loaded())
        return {};
    QList<Entry> entries;
    const QJsonArray array = read.document.array();
    entries.reserve(array.size());
    for (const QJsonValue& value : array) {
        std::optional<Entry> entry = value.isObject() ? Entry::fromJson(value.toObject()) : std::nullopt;
        if (!entry) {
            // One bad object makes the whole memory unusable; keep it aside rather than
            // letting the next record overwrite it.
            JsonFile::setAside(path);
            return {};
        }
        entries.append(std::move(*entry));
    }
    return entries;
}

void record(const QString& prompt, const QString& intentKind, bool success, const std::optional<QString>& tone)
{
    const QString prefix = Text::prefix(normalisedPrompt(prompt), kPrefixLength);
    if (Text::length(prefix) < kMinimumPrefix)
        return;

    const std::lock_guard lock(selfLearnRecordMutex());
    QList<Entry> entries = load();
    entries.removeIf([&](const Entry& entry) {
        return entry.promptPrefix == prefix && entry.intentKind == intentKind;
    });
    entries.prepend(Entry{prefix, intentKind, success, Clock::shared().now(), tone});
    if (entries.size() > kMaxEntries)
        entries.resize(kMaxEntries);
    saveSelfLearnEntries(entries);
}

QString systemHintsBlock()
{
    QList<Entry> recent;
    for (const Entry& entry : load()) {
        if (!entry.success)
            continue;
        recent.append(entry);
        if (recent.size() == kRecentCount)
            break;
    }
    if (recent.isEmpty())
        return {};

    QList<Entry> casual;
    for (const Entry& entry : recent) {
        if (entry.tone == QStringLiteral("casual") || entry.intentKind == QLatin1String("question")
            || entry.intentKind == QLatin1String("chat"))
            casual.append(entry);
    }

    QStringList lines;
    if (!casual.isEmpty()) {
        lines << QStringLiteral("Casual / chat-style prompts (reply naturally, no tools unless they explicitly ask to build):");
        for (qsizetype i = 0; i < casual.size() && i < kCasualLines; ++i)
            lines << selfLearnHintLine(casual[i]);
    }
    int others = 0;
    for (const Entry& entry : recent) {
        if (others == kOtherLines)
            break;
        if (casual.contains(entry))
            continue;
        lines << selfLearnHintLine(entry) + QStringLiteral(" \u2192 ") + entry.intentKind;
        ++others;
    }

    return QStringLiteral("\nRECENT CHAT PATTERNS (learned ") + PlatformWords::onThisMachine()
        + QStringLiteral(" \u2014 match tone and stay conversational for similar messages):\n")
        + lines.join(QLatin1Char('\n'));
}

std::optional<QString> suggestedIntent(const QString& prompt)
{
    const QString text = normalisedPrompt(prompt);
    if (Text::length(text) < kMinimumSuggestionPrompt)
        return std::nullopt;
    const QString head = Text::prefix(text, kSuggestionHead);
    for (const Entry& entry : load()) {
        if (!entry.success)
            continue;
        if (text.startsWith(entry.promptPrefix) || entry.promptPrefix.startsWith(head))
            return entry.intentKind;
    }
    return std::nullopt;
}

bool learnedConversationOnly(const QString& prompt)
{
    const std::optional<QString> kind = suggestedIntent(prompt);
    return kind && isSelfLearnConversationKind(*kind);
}

} // namespace ChatSelfLearnStore
