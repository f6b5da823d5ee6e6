// Taking rules out of what the user says in chat and keeping them in the project's
// memory file.

#include "services/workspace/ProjectMemoryStore.h"

#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "platform/Text.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

namespace ProjectMemoryStore {

namespace {

// The kind given to the text that follows any of these phrases.
struct MemoryCapturePhrases {
    EntryKind kind;
    QStringList phrases;
};

// The phrases must be in lower case, since extractEntries looks for them in the lowered message.
// The order counts too: when two phrases yield the same text, the kind listed first is kept.
const QList<MemoryCapturePhrases>& memoryCaptureTriggers()
{
    static const QList<MemoryCapturePhrases> triggers{
        {EntryKind::task,
         {"this is the task", "the task is", "project task:", "goal:", "memorize this task"}},
        {EntryKind::restriction,
         {"here are the restrictions", "restrictions:", "restriction:", "rules:", "must always", "must never"}},
        {EntryKind::doNot,
         {"do not", "don't", "never change", "never edit", "never touch", "do not change", "don't change", "locked:",
          "leave alone", "mistake", "wrong", "bad idea", "never again", "don't do that", "stop doing", "i warned",
          "you broke", "that was wrong", "not what i asked"}},
        {EntryKind::note,
         {"memorize this", "remember this", "remember that", "save this", "keep in mind", "follow my idea",
          "use my design", "my way", "don't redesign", "unless i ask you to design"}},
    };
    return triggers;
}

// Limits the text taken after a trigger phrase, which is what gets stored.
constexpr qsizetype memoryCaptureTextLimit = 2000;
// Shortens only the lines shown to the user; the stored text is not cut by it.
constexpr qsizetype memoryCaptureLineLimit = 120;

// The text after the first case-blind occurrence of `phrase` in the message, without a
// leading ":", "-" or "—"; empty when the phrase is not there.
QString memoryCaptureRest(const QString& message, const QString& phrase)
{
    // Searches the message itself and not a lowered copy, because lowering can change the length
    // of a text and the position would then be off.
    const qsizetype at = message.indexOf(phrase, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // Trimmed both before and after the mark is removed: "Remember this - use tabs" leaves " - use
    // tabs", then "- use tabs", then "use tabs". Only one mark is dropped.
    QString rest = Text::trimmed(message.mid(at + phrase.size()));
    const QString first = Text::prefix(rest, 1);
    if (first == QLatin1String(":") || first == QLatin1String("-") || first == QStringLiteral("\u2014"))
        rest = Text::trimmed(Text::dropFirst(rest, 1));
    return Text::prefix(rest, memoryCaptureTextLimit);
}

// The "- " and "• " items of the message's lines, in line order.
QStringList memoryCaptureBullets(const QString& message)
{
    QStringList items;
    qsizetype start = 0;
    const qsizetype size = message.size();
    // Runs one step past the last character so that a final line without a line break is handled
    // too; the `i < size` test keeps that step from reading beyond the text.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !Text::contains(Text::CharacterSet::Newlines, message.at(i)))
            continue;
        // Trimming first lets indented items count: "  - keep tabs" gives "keep tabs". Both marks
        // are two UTF-16 units long, which is why `mid(2)` serves for either.
        const QString line = Text::trimmed(message.mid(start, i - start), Text::CharacterSet::SpacesAndTabs);
        start = i + 1;
        if (line.startsWith(QLatin1String("- ")) || line.startsWith(QStringLiteral("\u2022 "))) {
            const QString item = Text::trimmed(line.mid(2), Text::CharacterSet::SpacesAndTabs);
            if (!item.isEmpty())
                items.append(item);
        }
    }
    return items;
}

// Captures and saves of one process never interleave their read-change-write cycles.
QMutex& memoryCaptureFileMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

namespace {

// The extracted rules with their texts trimmed; empty ones dropped. A secret typed into a
// rule ("remember: the password is …") is masked before it is stored, shown or logged.
QList<std::pair<EntryKind, QString>> memoryCaptureItems(const QString& message)
{
    QList<std::pair<EntryKind, QString>> items;
    for (const auto& [kind, text] : extractEntries(message)) {
        // Masking comes before the trim and the empty check, so the check sees the text as it
        // would be stored.
        const QString trimmed = Text::trimmed(SecretRedactor::redact(text));
        if (!trimmed.isEmpty())
            items.append({kind, trimmed});
    }
    return items;
}

// One line per item, its kind in square brackets before the text; used for the preview and for the
// answer after saving.
QString memoryCaptureLines(const QList<std::pair<EntryKind, QString>>& items)
{
    QStringList lines;
    for (const auto& [kind, text] : items)
        lines.append(QLatin1Char('[') + toRaw(kind) + QStringLiteral("] ") + Text::prefix(text, memoryCaptureLineLimit));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Adds the entry to the list of its kind unless its text is empty or already stored. The
// comparison ignores letter case and spans all four lists: with "Use tabs" among the notes, a
// restriction "use tabs" is not added, and the stored entry keeps its id, kind and time.
void Memory::append(const Entry& entry)
{
    const QString key = entry.text.toLower();
    if (key.isEmpty())
        return;
    for (const QList<Entry>* list : {&tasks, &restrictions, &doNot, &notes}) {
        for (const Entry& stored : *list) {
            if (stored.text.toLower() == key)
                return;
        }
    }
    // A new kind needs its own case here, or its entries would be dropped without a word.
    switch (entry.kind) {
    case EntryKind::task: tasks.append(entry); break;
    case EntryKind::restriction: restrictions.append(entry); break;
    case EntryKind::doNot: doNot.append(entry); break;
    case EntryKind::note: notes.append(entry); break;
    }
}

// Replaces the whole file with `memory`, so callers load, change and save under one lock. It must
// not take that lock itself: capture and saveJobFailure already hold it, and a QMutex is not
// recursive, so they would hang.
void save(const QString& projectRoot, const Memory& memory)
{
    const QString path = memoryFilePath(projectRoot);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A file that cannot be read, or whose content is not a valid memory, is copied aside before
    // the write below replaces it. `KeepInPlace` leaves it where it is until then.
    if (QFileInfo::exists(path)) {
        const JsonFile::ReadResult read = JsonFile::read(path, JsonFile::Shape::Object, JsonFile::OnDamage::KeepInPlace);
        if (!read.loaded() || !Memory::fromJson(read.document.object()))
            JsonFile::copyAside(path);
    }
    (void)JsonFile::write(path, QJsonDocument(memory.toJson()), JsonFile::Mode::Shared);
}

// Collects rules in two ways, the text after each trigger phrase and then the bullet items, and
// removes repeats at the end. "Restrictions: no new libraries" gives one restriction, "no new
// libraries". A phrase counts once, at its first occurrence, but several phrases in one message
// can each add an entry.
QList<std::pair<EntryKind, QString>> extractEntries(const QString& message)
{
    const QString lower = message.toLower();
    QList<std::pair<EntryKind, QString>> found;
    for (const MemoryCapturePhrases& trigger : memoryCaptureTriggers()) {
        for (const QString& phrase : trigger.phrases) {
            if (!lower.contains(phrase))
                continue;
            const QString rest = memoryCaptureRest(message, phrase);
            if (!rest.isEmpty())
                found.append({trigger.kind, rest});
        }
    }

    // Bullets are taken only from messages with one of these words; otherwise any list typed in
    // chat would become rules.
    if (lower.contains(QLatin1String("memorize")) || lower.contains(QLatin1String("remember"))
        || lower.contains(QLatin1String("restriction"))) {
        // The kind is decided once for the whole message: "Remember:" above the items "short
        // names" and "no tabs" gives two notes, while a "never" anywhere in the message would make
        // both doNot.
        const bool forbidden = lower.contains(QLatin1String("do not")) || lower.contains(QLatin1String("don't"))
            || lower.contains(QLatin1String("never"));
        const EntryKind kind = forbidden ? EntryKind::doNot : EntryKind::note;
        for (const QString& item : memoryCaptureBullets(message))
            found.append({kind, item});
    }

    // Of texts that differ only in letter case the first is kept, so an entry from a phrase wins
    // over the same text from a bullet.
    QList<std::pair<EntryKind, QString>> kept;
    QSet<QString> seen;
    for (const auto& pair : found) {
        const QString key = pair.second.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(pair);
    }
    return kept;
}

// Previews what capture would store without touching the memory file; both use memoryCaptureItems,
// so the texts agree.
std::optional<QString> confirmationLines(const QString& message)
{
    const QList<std::pair<EntryKind, QString>> items = memoryCaptureItems(message);
    if (items.isEmpty())
        return std::nullopt;
    return memoryCaptureLines(items);
}

std::optional<QString> capture(const QString& message, const QString& projectRoot)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    if (root.isEmpty())
        return std::nullopt;

    // Done before the lock is taken, so a message without rules neither waits for the file nor
    // reads it.
    const QList<std::pair<EntryKind, QString>> items = memoryCaptureItems(message);
    if (items.isEmpty())
        return std::nullopt;

    {
        // The lock spans load to save; otherwise two captures could load the same state and the
        // later save would lose the other's entries.
        QMutexLocker lock(&memoryCaptureFileMutex());
        Memory memory = load(root);
        for (const auto& [kind, text] : items)
            memory.append(Entry{QUuid::createUuid(), kind, text, Clock::shared().now()});
        save(root, memory);
    }
    // Every item is confirmed, also one the memory already held.
    StudioLog::info(QStringLiteral("Project memory saved ") + QString::number(items.size())
                    + QStringLiteral(" item(s) at ") + root);
    return memoryCaptureLines(items);
}

// Keeps a failed job as a note in the project's memory; nothing happens when the root normalises
// to empty text.
void saveJobFailure(const QString& projectRoot, const QString& jobTitle, const QString& failure)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    if (root.isEmpty())
        return;
    // Masked before the cut, so that no cut can leave part of a secret unrecognised.
    const QString text = Text::trimmed(QStringLiteral("Mission job failed — ") + SecretRedactor::redact(jobTitle)
                                       + QStringLiteral(": ")
                                       + Text::prefix(SecretRedactor::redact(failure), kJobFailureCharacters));
    QMutexLocker lock(&memoryCaptureFileMutex());
    Memory memory = load(root);
    // The text holds no time, so the same job failing again with the same message is recognised by
    // append and adds no second note.
    memory.append(Entry{QUuid::createUuid(), EntryKind::note, text, Clock::shared().now()});
    save(root, memory);
}

} // namespace ProjectMemoryStore
