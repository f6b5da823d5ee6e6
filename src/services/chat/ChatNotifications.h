#pragma once

// Process-wide notifications about the chat history, posted on NotificationHub.
namespace ChatNotifications {

// The settings window deleted every chat; carries no user information.
inline constexpr const char* duziveClearAllChats = "duzive.clearAllChats";

} // namespace ChatNotifications
