/*
 * Converts a project's remembered rules to and from JSON, loads them from disk, and decides
 * whether a file write conflicts with one of them. Decoding is all or nothing: a malformed entry
 * fails its list, a failed list fails the whole memory, and load() then answers with an empty one.
 * blockingCheck() loads the memory on each call that gets past its early exits, tests the rules in
 * order against the target path, and turns the first match into a refusal text. Nothing is cached
 * here between calls.
 */
#include "services/workspace/ProjectMemoryStore.h"

#include "platform/DateCodec.h"
#include "platform/JsonFile.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QJsonArray>
#include <QStringList>

namespace ProjectMemoryStore {

namespace {

std::optional<QList<Entry>> projectMemoryEntries(const QJsonValue& value)
{
    // A key absent from the object arrives as an undefined value, which is no array, so a missing
    // list is refused just like one of the wrong type.
    if (!value.isArray())
        return std::nullopt;
    QList<Entry> entries;
    for (const QJsonValue& item : value.toArray()) {
        auto entry = Entry::fromJson(item.toObject());
        if (!item.isObject() || !entry)
            return std::nullopt;
        entries.append(*entry);
    }
    return entries;
}

QJsonArray projectMemoryArray(const QList<Entry>& entries)
{
    QJsonArray array;
    for (const Entry& entry : entries)
        array.append(entry.toJson());
    return array;
}

// Words of a text, split at every character the predicate rejects; empty words dropped.
template <typename KeepChar>
QStringList projectMemoryWords(const QString& text, KeepChar keep)
{
    // What counts as a word depends on the predicate: "src/app.cpp" gives "src", "app" and "cpp"
    // when only letters and digits are kept, but stays whole when slash and dot are kept too.
    QStringList words;
    QString current;
    for (const QChar c : text) {
        if (keep(c)) {
            current.append(c);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    // A word that runs to the end of the text meets no separator, so it has to be added here.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// Whether a remembered rule speaks of the target file. `fileName` and `rel` come
// lower-cased; the rule and the path are lower-cased here.
bool projectMemoryMatchesRule(const QString& ruleText, const QString& path, const QString& fileName,
                              const QString& rel)
{
    // Four tests run from the most direct to the loosest, and one hit is enough. The minimum
    // lengths keep short names and words such as "src" or "cpp" from matching nearly every rule.
    const QString rule = ruleText.toLower();
    const QString lowerPath = path.toLower();
    if (Text::length(fileName) >= 4 && rule.contains(fileName))
        return true;
    // Here the whole rule must be a piece of the path: "src/login", exactly 9 characters, matches
    // "/app/src/login/view.cpp".
    if (Text::length(rule) >= 9 && lowerPath.contains(rule))
        return true;
    const auto letterOrNumber = [](QChar c) { return c.isLetterOrNumber(); };
    // Path words are sought inside the rule: "/app/src/login.cpp" yields "login" (5 characters),
    // so "leave the login page alone" matches without naming the file. The joining space keeps the
    // path's last word from fusing with the first of rel.
    for (const QString& word : projectMemoryWords(lowerPath + QLatin1Char(' ') + rel, letterOrNumber)) {
        if (Text::length(word) >= 5 && rule.contains(word))
            return true;
    }
    const auto tokenChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('/') || c == QLatin1Char('.');
    };
    // The reverse direction, rule pieces sought in the path: "keep src/net as is" yields "src/net"
    // (7 characters), which hits "/app/src/net/io.cpp" although no word of that path is long
    // enough for the test before.
    for (const QString& token : projectMemoryWords(rule, tokenChar)) {
        if (Text::length(token) >= 6 && lowerPath.contains(token))
            return true;
    }
    return false;
}

// Quotes the rule in its stored spelling, not the lower-cased form used for matching, so the user
// can recognise it.
QString projectMemoryRefusal(const Entry& rule, const QString& target)
{
    return QStringList{
        QStringLiteral("⛔ PROJECT MEMORY BLOCK — edit NOT applied."),
        QString(),
        QStringLiteral("User previously said (") + toRaw(rule.kind) + QStringLiteral("):"),
        QLatin1Char('"') + rule.text + QLatin1Char('"'),
        QString(),
        QStringLiteral("Target: ") + target,
        QString(),
        QStringLiteral("You must NOT change this file until the user confirms."),
        QStringLiteral("Reply in plain English: explain the conflict, quote their rule, and ask:"),
        QStringLiteral("\"Should I override your earlier instruction and replace this code, or skip the change?\""),
        QStringLiteral("Do not call write_file/edit_file on this path again until they answer yes to override."),
    }.join(QLatin1Char('\n'));
}

} // namespace

QString toRaw(EntryKind kind)
{
    switch (kind) {
    case EntryKind::task: return QStringLiteral("task");
    case EntryKind::restriction: return QStringLiteral("restriction");
    case EntryKind::doNot: return QStringLiteral("doNot");
    case EntryKind::note: return QStringLiteral("note");
    }
    // Reached only by a value outside the four enumerators; it is then written as a note.
    return QStringLiteral("note");
}

std::optional<EntryKind> entryKindFromRaw(const QString& raw)
{
    // Searching through toRaw() keeps the spellings in one place. The comparison is
    // case-sensitive, and a new kind must be added to this list or its entries will not decode.
    for (EntryKind kind : {EntryKind::task, EntryKind::restriction, EntryKind::doNot, EntryKind::note}) {
        if (toRaw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QJsonObject Entry::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("kind"), toRaw(kind)},
        {QStringLiteral("text"), text},
        {QStringLiteral("createdAt"), DateCodec::toReferenceSeconds(createdAt)},
    };
}

std::optional<Entry> Entry::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue kind = json.value(QStringLiteral("kind"));
    const QJsonValue text = json.value(QStringLiteral("text"));
    const QJsonValue createdAt = json.value(QStringLiteral("createdAt"));
    if (!id.isString() || !kind.isString() || !text.isString() || !createdAt.isDouble())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    const auto entryKind = entryKindFromRaw(kind.toString());
    // QUuid::fromString() gives the null id for malformed text, so this one test rejects both bad
    // ids and a stored null id.
    if (uuid.isNull() || !entryKind)
        return std::nullopt;
    return Entry{uuid, *entryKind, text.toString(), DateCodec::fromReferenceSeconds(createdAt.toDouble())};
}

QJsonObject Memory::toJson() const
{
    return QJsonObject{
        {QStringLiteral("tasks"), projectMemoryArray(tasks)},
        {QStringLiteral("restrictions"), projectMemoryArray(restrictions)},
        {QStringLiteral("doNot"), projectMemoryArray(doNot)},
        {QStringLiteral("notes"), projectMemoryArray(notes)},
    };
}

std::optional<Memory> Memory::fromJson(const QJsonObject& json)
{
    auto tasks = projectMemoryEntries(json.value(QStringLiteral("tasks")));
    auto restrictions = projectMemoryEntries(json.value(QStringLiteral("restrictions")));
    auto doNot = projectMemoryEntries(json.value(QStringLiteral("doNot")));
    auto notes = projectMemoryEntries(json.value(QStringLiteral("notes")));
    if (!tasks || !restrictions || !doNot || !notes)
        return std::nullopt;
    // The initialisers follow the field order of Memory. All four have the same type, so the
    // compiler would not notice a swap.
    return Memory{*tasks, *restrictions, *doNot, *notes};
}

QString memoryFilePath(const QString& projectRoot)
{
    return PathText::join(PathText::join(projectRoot, QStringLiteral(".vodozev")), QStringLiteral("project-memory.json"));
}

Memory load(const QString& projectRoot)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    const JsonFile::ReadResult read =
        JsonFile::read(memoryFilePath(root), JsonFile::Shape::Object, JsonFile::OnDamage::KeepInPlace);
    if (!read.loaded())
        return {};
    // A file that parses as an object but fails the decoding also ends as the empty memory.
    return Memory::fromJson(read.document.object()).value_or(Memory{});
}

std::optional<QString> blockingCheck(ToolKind kind, const QJsonObject& args,
                                     const std::optional<QString>& projectRoot)
{
    // Tested before anything is loaded, so other tools cost no file read.
    if (kind != ToolKind::fileWrite && kind != ToolKind::fileEdit)
        return std::nullopt;
    const QJsonValue pathValue = args.value(QStringLiteral("path"));
    if (args.isEmpty() || !pathValue.isString() || !projectRoot)
        return std::nullopt;

    const Memory memory = load(*projectRoot);
    // Tasks and notes never block. Restrictions come first, so when both lists hold a match the
    // restriction is the one quoted.
    const QList<Entry> rules = memory.restrictions + memory.doNot;
    if (rules.isEmpty())
        return std::nullopt;

    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectRoot);
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(pathValue.toString());
    const QString fileName = PathText::lastComponent(target).toLower();
    QString rel = target;
    // With root "/work/app" and target "/work/app/src/Login.cpp", rel becomes "/src/Login.cpp" and
    // is lower-cased afterwards. The order matters because root still has its original case.
    if (!root.isEmpty())
        rel.replace(root, QString());
    rel = rel.toLower();

    for (const Entry& rule : rules) {
        if (projectMemoryMatchesRule(rule.text, target, fileName, rel))
            return projectMemoryRefusal(rule, target);
    }
    return std::nullopt;
}

} // namespace ProjectMemoryStore
