#include "services/engine/live/ReasoningStream.h"

#include "platform/Text.h"
#include "services/ai/ReplyReasoning.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/TextTail.h"
#include "services/engine/live/ChatMessageFactory.h"

namespace {

constexpr qsizetype kStreamShown = 600;
constexpr qsizetype kReasoningThought = 500;
constexpr qint64 kReasoningThoughtEvery = 160;

QString withoutLeadingSpace(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

} // namespace

ReasoningStream::ReasoningStream(LiveState& live, ChatRows& rows, ActivityRecorder& recorder)
    : m_live(live), m_rows(rows), m_recorder(recorder)
{
}

void ReasoningStream::appendModelReasoningDelta(const QString& piece)
{
    // A reply that opens with a <think> block streams its answer only: the reasoning
    // reaches the thoughts apart, from the reply's own field, and never with its tags.
    QString delta = ReplyReasoning::split(piece).answer;
    // The blank lines between the block and the answer belong to neither.
    if (delta.size() != piece.size())
        delta = withoutLeadingSpace(delta);
    if (delta.isEmpty())
        return;
    m_closingSaid = false;
    if (m_turnBegins) {
        m_turnBegins = false;
        // The steps' texts stay apart, each its own paragraph, as they were said.
        if (!m_modelReasoningBuffer.isEmpty())
            delta = QStringLiteral("\n\n") + withoutLeadingSpace(delta);
    }
    m_modelReasoningLength += TextTail::addedCharacters(m_modelReasoningBuffer, delta);
    m_modelReasoningBuffer += delta;
    showInPlaceholder(QStringLiteral("💭 ") + TextTail::lastCharacters(m_modelReasoningBuffer, kStreamShown));
    if (m_modelReasoningLength - m_lastReasoningThoughtAt >= kReasoningThoughtEvery) {
        m_recorder.appendThought(TextTail::lastCharacters(m_modelReasoningBuffer, kReasoningThought),
                                 AgentThoughtPhase::reasoning);
        m_lastReasoningThoughtAt = m_modelReasoningLength;
    }
}

void ReasoningStream::beginModelTurn()
{
    m_turnBegins = true;
}

void ReasoningStream::showInPlaceholder(const QString& text)
{
    // The chat rows mask it on their way in.
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return;
    if (m_streamingChatID && m_rows.replaceMessageText(*m_streamingChatID, trimmed)) {
        m_rows.setChatScrollTick(m_live.chatScrollTick() + 1);
        return;
    }
    const ChatMessage placeholder = ChatMessageFactory::newChatMessage(ChatMessageRole::streaming, trimmed);
    m_streamingChatID = placeholder.id;
    m_rows.appendMessage(placeholder);
}

void ReasoningStream::finalizeStreamingChat(const std::optional<QString>& asFinal)
{
    if (m_streamingChatID)
        m_rows.removeMessage(*m_streamingChatID);
    // A run's end and the close of its thinking panel both finalize, with the same
    // answer: the chat says it once.
    const bool say = !m_closingSaid && asFinal && !asFinal->isEmpty();
    const bool said = m_closingSaid || say;
    reset();
    m_closingSaid = said;
    if (say)
        m_recorder.appendChatProgress(QStringLiteral("✓ ") + Text::prefix(*asFinal, 120));
}

void ReasoningStream::reset()
{
    m_streamingChatID.reset();
    m_modelReasoningBuffer.clear();
    m_modelReasoningLength = 0;
    m_lastReasoningThoughtAt = 0;
    m_turnBegins = false;
    m_closingSaid = false;
}
