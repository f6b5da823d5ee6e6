#pragma once

#include "models/ChatMessage.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// Where the newest assistant reply that reads as a failure sits in the transcript, kept
// from one look to the next: only the rows that are new, or whose role, failure kind or
// text changed, are read again. A long chat is looked at after every streamed piece and every slice
// of a reopened history; reading each reply each time would cost the whole chat.
// The rows are lined up with the previous look from both ends, so appending, editing
// the last reply and putting older messages in front each read just those rows.
class ChatFailureScan {
public:
    // The position of that reply in `messages`, none when no reply reads as a failure;
    // always what reading every row of `messages` would answer.
    std::optional<qsizetype> newestFailingReply(const QList<ChatMessage>& messages);

private:
    struct Row {
        ChatMessageRole role;
        ChatFailureKind failure;
        // Shares the transcript's text, so that an unchanged row is known by its storage.
        QString text;
        bool failing;
    };

    static bool sameRow(const Row& row, const ChatMessage& message);
    static Row read(const ChatMessage& message);

    std::vector<Row> m_rows;
};
