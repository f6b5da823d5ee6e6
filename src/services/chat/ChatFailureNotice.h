#pragma once

#include "models/ChatMessage.h"

#include <QString>

// The failure kind of a chat row. A writer of a row says what it wrote (an answer, a
// refusal, a failed run) and, for a failure, asks failureKind() how the chat treats it.
// Only a chat saved before the rows kept their kind has its rows' words read for it
// (kindOf), once per row when it is opened. Everything after that reads
// ChatMessage::failure.
namespace ChatFailureNotice {

// For a chat saved before rows kept their kind only: "Error:" (exact case, first thing):
// quiet. A failure notice (the calm note that the model is slow, or a text beginning
// "⚠️" or "❌"): failureKind(). Anything else: none. Pure; any thread; linear in the text.
ChatFailureKind kindOf(const QString& replyText);

// The kind of a row its writer knows to report a failure: recoverable when the failure
// is one a run works around (AgentMessagePresentation::isRecoverableFailure: a slow
// model, a missing scheme...), else failed. Pure; any thread; linear in the text.
ChatFailureKind failureKind(const QString& failureText);

// The first words of the calm note that the model is slow (see ModelFailure).
const QString& calmModelSlowOpening();

// True for the kinds a reopened chat leaves out: quiet and recoverable.
bool isDroppedOnReopen(ChatFailureKind kind);

} // namespace ChatFailureNotice
