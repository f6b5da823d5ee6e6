#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A small local memory of how recent chat prompts were handled: the prompt's beginning,
// the kind of intent it was handled as, whether that worked, when, and an optional tone.
// Request understanding asks it whether a prompt looks like an earlier conversation; the
// chat-only reply shows the model recent successful prompts so that it keeps their tone.
// Nothing is kept in memory: every operation reads "chat-self-learn.json" afresh, and
// no operation reports an error (an unusable file reads as an empty memory).
namespace ChatSelfLearnStore {

struct Entry {
    QString promptPrefix; // trimmed, lower-cased, at most 80 characters, at least 4
    QString intentKind;
    bool success = false;
    QDateTime recordedAt;
    std::optional<QString> tone;

    QJsonObject toJson() const;
    // None when a required key is missing or of another type.
    static std::optional<Entry> fromJson(const QJsonObject& object);
    bool operator==(const Entry& other) const = default;
};

inline constexpr int kMaxEntries = 120;

// The file's location; its folder is created when missing.
QString fileURL();
// The stored entries, newest first; empty when the file is missing or does not decode
// as a whole.
QList<Entry> load();

// Adds one entry at the front, replacing an older one of the same prefix and kind.
// Prompts shorter than 4 characters (after trimming) are not recorded. Safe to call from
// several threads: records are serialised.
void record(const QString& prompt, const QString& intentKind, bool success, const std::optional<QString>& tone);

// The block of recent successful patterns for the model's system prompt, or "".
QString systemHintsBlock();

// The kind of the newest successful entry that matches the prompt, or none.
std::optional<QString> suggestedIntent(const QString& prompt);

// True when the prompt matches an earlier question, chat or creative exchange.
bool learnedConversationOnly(const QString& prompt);

} // namespace ChatSelfLearnStore
