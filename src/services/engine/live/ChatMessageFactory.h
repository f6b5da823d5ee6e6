#pragma once

class QString;
struct ChatMessage;
struct ToolResult;
enum class ChatMessageRole;
enum class ChatFailureKind;

// New rows of the live chat.
namespace ChatMessageFactory {

// A new chat row of the role, with a fresh id and the current time. An assistant row
// reports the failure its writer says (`failure`, none by default): the writer knows
// whether it wrote an answer, a refusal or a failed run; its words are never read for it.
ChatMessage newChatMessage(ChatMessageRole role, const QString& text);
ChatMessage newAssistantMessage(const QString& text, ChatFailureKind failure);
// A new assistant row in DUZIVE's own words (see ChatMessage::appWritten).
ChatMessage newAppMessage(const QString& text, ChatFailureKind failure);
ChatMessage newAppMessage(const QString& text);

// The failure a row that shows a tool's result reports: none when the tool succeeded, a
// failure when it was refused or failed, unless its words are a notice the chat drops on
// reopening (ChatFailureNotice::kindOf).
ChatFailureKind failureOf(const ToolResult& result);

} // namespace ChatMessageFactory
