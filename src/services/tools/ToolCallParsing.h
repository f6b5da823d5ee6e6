#pragma once

#include "services/tools/ArgumentsFittedToSchema.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>

namespace ToolExecutor {

// One tool call that a model wrote into its reply text.
struct ParsedToolCall {
    QString name;
    QJsonObject arguments; // values keep their JSON types
    // Empty when the call was read; else what is wrong with a call block that could not
    // be read, in words for the model (its name when it could be read, no arguments).
    // Defaulted, so that a call is still made from its name and arguments alone.
    QString problem = {};

    bool operator==(const ParsedToolCall&) const = default;
};

// Every tool call written in a reply. First those of the chat templates' formats, in the
// order they stand (TaggedToolCalls.h: <tool_call>, <function=…>, [TOOL_CALLS]…[ARGS],
// DeepSeek's call blocks; PythonCallList.h: a Python list of calls standing alone), then
// those written as a JSON object with "name" and "arguments" (or "parameters"), inside
// code fences or not, on one line or spread over several, with prose around it. A fence
// inside a string value is content and kept. Of the JSON calls, those on a line of their
// own come first, in line order, then those only found inside the text. A call equal to
// an earlier one is dropped, and so is a call found inside one read in another format
// (the JSON object inside a <tool_call> block, a tag inside a JSON text value). A block
// that could not be read gives a call with a `problem`, unless a call was read inside it.
// Never fails.
QList<ParsedToolCall> parseAllToolCalls(const QString& text);

// The same, keeping only the calls whose name `isToolName` accepts (a JSON answer with a
// "name" member is no call of a tool that was not offered); a problem without a name is
// kept, as the model must be told.
QList<ParsedToolCall> parseAllToolCalls(const QString& text,
                                        const std::function<bool(const QString& name)>& isToolName);

// For models that answer a coding request with Swift code blocks instead of tool calls:
// one file write call (FileTools::writeFile, arguments "path" and "content") per fenced block of more than
// 40 characters that holds "import", written under the project's "Sources" folder.
QList<ParsedToolCall> writeFileCallsFromMarkdownSwift(const QString& text, const QString& projectRoot);

} // namespace ToolExecutor
