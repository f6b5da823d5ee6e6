#pragma once

#include "services/understanding/MasterTaskIntent.h"

#include <QString>

// The fixed words and limits of the replies that answer with text alone.
namespace ChatReplyWording {

// Prompts longer than this (in characters) get no conversational reply.
inline constexpr qsizetype kConversationalPromptLimit = 1200;
// The writing reply's one model call is given up after this many seconds.
inline constexpr double kWritingReplyTimeoutSeconds = 45;
// The calm local answer of an Ask-mode request that no model answered: one of three
// fixed texts, by what the prompt sounds like.
QString gentleOfflineChatReply(const QString& prompt);
// The learned store's word for a request kind.
QString learnedIntentKind(const MasterTaskIntent::Kind& kind);

} // namespace ChatReplyWording
