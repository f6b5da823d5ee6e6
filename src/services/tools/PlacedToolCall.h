#pragma once

#include "services/tools/ToolCallParsing.h"

#include <QStringView>
#include <optional>

namespace ToolExecutor {

// A call read from a reply with the stretch of the reply it was read from, so that the
// readers of the several formats can tell which of them owns a piece of text.
struct PlacedToolCall {
    qsizetype begin = 0;
    qsizetype end = 0; // one past the last character
    ParsedToolCall call;
};

// A call written as an object with a text "name" and an "arguments" (else "parameters")
// object; arguments of any other form are left out.
std::optional<ParsedToolCall> callFromObject(const QJsonObject& object);

// The text without white space at its ends and without one code fence around it (the
// opening marker with its language tag to the end of its line, the closing marker),
// when it has one.
QStringView withoutEnclosingFence(QStringView text);

} // namespace ToolExecutor
