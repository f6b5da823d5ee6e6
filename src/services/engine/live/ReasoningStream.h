#pragma once

#include <QString>
#include <QUuid>
#include <optional>

class ActivityRecorder;
class ChatRows;
class LiveState;

// The model's streamed text of the current step, shown live in one placeholder row of
// the chat and, every 160 characters, as a reasoning thought.
class ReasoningStream {
public:
    ReasoningStream(LiveState& live, ChatRows& rows, ActivityRecorder& recorder);

    // One streamed piece (the model step's delta callback, on the main thread), without
    // a <think> block that opens it; nothing for an empty piece. The placeholder shows
    // the last 600 characters.
    void appendModelReasoningDelta(const QString& piece);
    // A new model turn (a step, or the next model tried for it) begins: its text is a
    // paragraph of its own after what the turns before streamed.
    void beginModelTurn();
    // Removes the placeholder and forgets the streamed text; a final text becomes a "✓"
    // progress line, once until the next request or streamed piece.
    void finalizeStreamingChat(const std::optional<QString>& asFinal = std::nullopt);
    // Forgets the placeholder and the streamed text for a new request, leaving the chat
    // as it is.
    void reset();

    // Whether a placeholder is open, and the text streamed into it so far.
    bool hasPlaceholder() const { return m_streamingChatID.has_value(); }
    const QString& streamedText() const { return m_modelReasoningBuffer; }

private:
    // The placeholder's text, in place while it is in the chat, else in a new one.
    void showInPlaceholder(const QString& text);

    LiveState& m_live;
    ChatRows& m_rows;
    ActivityRecorder& m_recorder;
    // The streaming placeholder of the chat and the model text behind it, with its length
    // in characters kept as it grows.
    std::optional<QUuid> m_streamingChatID;
    QString m_modelReasoningBuffer;
    qint64 m_modelReasoningLength = 0;
    qint64 m_lastReasoningThoughtAt = 0;
    // The next piece begins a turn's text.
    bool m_turnBegins = false;
    // The "✓" line of the last finalize was written, and nothing streamed since.
    bool m_closingSaid = false;
};
