#pragma once

struct ChatMessage;
class ChatPanelActions;
class LiveState;

// What a chat bubble does by itself, without the panel's controller. Opening code in
// the canvas is the workspace's own `WorkspaceStore::openInCanvas`.
namespace ChatBubbleActions {

// Clears the clipboard, then puts the message's text on it as it was written (tool-call
// JSON included).
void copyMessage(const ChatMessage& message);
// Removes every message with the message's id from the engine's transcript, keeping the
// others in order, and logs "Deleted chat message". The stored session keeps the
// message until the engine next saves it.
void deleteMessage(const LiveState& live, ChatPanelActions& chatPanel, const ChatMessage& message);
// The same on the next turn of the event loop: what a row's own button or menu calls,
// since the deletion removes that row.
void deleteMessageSoon(const LiveState& live, ChatPanelActions& chatPanel, const ChatMessage& message);

} // namespace ChatBubbleActions
