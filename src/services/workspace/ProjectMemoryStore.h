#pragma once

#include "models/ToolKind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

// The rules the user gave for a project, kept in ".vodozev/project-memory.json" inside
// the project. Every operation reads the file afresh.
namespace ProjectMemoryStore {

enum class EntryKind { task, restriction, doNot, note };
QString toRaw(EntryKind kind);
std::optional<EntryKind> entryKindFromRaw(const QString& raw);

struct Entry {
    QUuid id;
    EntryKind kind = EntryKind::note;
    QString text;
    QDateTime createdAt;
    bool operator==(const Entry&) const = default;

    // "id" (upper case), "kind", "text", "createdAt" (seconds since 2001); all required.
    QJsonObject toJson() const;
    static std::optional<Entry> fromJson(const QJsonObject& json);
};

struct Memory {
    QList<Entry> tasks;
    QList<Entry> restrictions;
    QList<Entry> doNot;
    QList<Entry> notes;
    bool operator==(const Memory&) const = default;

    // Adds the entry at the end of its kind's list, unless its text is empty or some
    // stored entry of any kind already has the same text regardless of case.
    void append(const Entry& entry);

    // The four keys "tasks", "restrictions", "doNot" and "notes" are all required; one
    // bad entry makes the whole memory unreadable.
    QJsonObject toJson() const;
    static std::optional<Memory> fromJson(const QJsonObject& json);
};

// The memory file of a project root (as given).
QString memoryFilePath(const QString& projectRoot);

// The memory of the normalised project root; the empty memory when there is no file or
// it cannot be read. Nothing is reported and a damaged file is left where it is.
Memory load(const QString& projectRoot);

// Writes the whole memory of `projectRoot` (used as given) atomically; failures are
// swallowed. A file that exists but cannot be read is copied aside first, so that no
// save destroys rules the user could still recover.
void save(const QString& projectRoot, const Memory& memory);

// The (kind, text) pairs a user message asks to remember, in order, each text once
// regardless of case. Linear in the message.
QList<std::pair<EntryKind, QString>> extractEntries(const QString& message);

// The confirmation lines capture() returns for a message, without touching any file:
// "[kind] " and the first 120 characters of each extracted text, one per line; nothing
// when the message holds no rule. Duplicates of stored rules still get their line.
std::optional<QString> confirmationLines(const QString& message);

// Appends the rules of `message` to the memory of the normalised project root and
// returns their confirmation lines; nothing (and no file touched) when the root is
// empty or the message holds no rule. Reads and writes the file: not for the main thread.
std::optional<QString> capture(const QString& message, const QString& projectRoot);

// Keeps a failed mission job as a note of the project's memory: "Mission job failed — "
// + the title + ": " + the first 600 characters of the failure, secrets masked. A note
// already held is not added again, but the file is written all the same. Nothing for an
// empty root. Reads and writes the file: not for the main thread.
inline constexpr qsizetype kJobFailureCharacters = 600;
void saveJobFailure(const QString& projectRoot, const QString& jobTitle, const QString& failure);

// The prompt block of the project's memory: the heading, each non-empty list under its
// title with one bulleted line per rule in stored order, and the user-authority
// paragraph. None for a missing or empty root and for a memory without rules. Reads the
// memory file on the calling thread.
std::optional<QString> contextBlock(const std::optional<QString>& projectRoot);

// The guard before an agent's file write: for calls of a tool that writes or edits a
// file (`kind`), with a text "path", the refusal when a do-not or restriction rule of the
// project's memory matches the path; none for every other call and when no rule matches.
std::optional<QString> blockingCheck(ToolKind kind, const QJsonObject& args,
                                     const std::optional<QString>& projectRoot);

} // namespace ProjectMemoryStore
