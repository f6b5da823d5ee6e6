#pragma once

#include "services/tools/ToolSpec.h"

#include <QString>
#include <functional>

namespace ToolExecutor {

// An implementation that answers with its text only.
using TextToolBody = std::function<QString(const ToolCall& call)>;

// The outcome of such an implementation: it did what it was asked unless its text
// starts with "Error"; it reports no effects.
ToolResult resultFromText(QString text);

// A handler around such an implementation, judged by resultFromText.
ToolHandler textHandler(TextToolBody body);

} // namespace ToolExecutor
