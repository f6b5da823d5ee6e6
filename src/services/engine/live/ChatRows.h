#pragma once

#include "models/ChatMessage.h"

// New rows of the chat transcript.
namespace ChatRows {

// A row of `role` with a fresh id, dated now.
ChatMessage make(ChatMessageRole role, const QString& text);

} // namespace ChatRows
