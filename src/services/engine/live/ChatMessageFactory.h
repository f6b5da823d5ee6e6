#pragma once

class QString;
struct ChatMessage;
enum class ChatMessageRole;

// New rows of the live chat.
namespace ChatMessageFactory {

// A new chat row of the role, with a fresh id and the current time; an assistant row
// with the failure kind its text reports (ChatFailureNotice).
ChatMessage newChatMessage(ChatMessageRole role, const QString& text);
// A new assistant row in DUZIVE's own words (see ChatMessage::appWritten).
ChatMessage newAppMessage(const QString& text);

} // namespace ChatMessageFactory
