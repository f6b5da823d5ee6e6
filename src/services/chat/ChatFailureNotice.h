#pragma once

#include "models/ChatMessage.h"

#include <QString>

// The one reading of a reply's words for the failure it reports: the engine asks it
// when it writes an assistant row (ChatMessageFactory), and a chat saved before the rows
// kept their kind asks it once per row when it is opened. Everything after that reads
// ChatMessage::failure.
namespace ChatFailureNotice {

// "Error:" (exact case, first thing): quiet. A failure notice (the calm note that the
// model is slow, or a text beginning "⚠️" or "❌"): recoverable when
// AgentMessagePresentation::isRecoverableFailure says so, else failed. Anything else:
// none. Pure; any thread; linear in the text.
ChatFailureKind kindOf(const QString& replyText);

// The first words of the calm note that the model is slow (see ModelFailure).
const QString& calmModelSlowOpening();

// True for the kinds a reopened chat leaves out: quiet and recoverable.
bool isDroppedOnReopen(ChatFailureKind kind);

} // namespace ChatFailureNotice
