#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace ToolExecutor {

// One tool call that a model wrote into its reply text.
struct ParsedToolCall {
    QString name;
    QJsonObject arguments; // values keep their JSON types

    bool operator==(const ParsedToolCall&) const = default;
};

// Every tool call written in a reply as a JSON object with "name" and "arguments" (or
// "parameters"), inside code fences or not, on one line or spread over several, with
// prose around it. A fence inside a string value is content and kept. Calls on a line
// of their own come first, in line order, then those only found inside the text; a
// call equal to an earlier one is dropped. Never fails.
QList<ParsedToolCall> parseAllToolCalls(const QString& text);

// For models that answer a coding request with Swift code blocks instead of tool calls:
// one file write call (FileTools::writeFile, arguments "path" and "content") per fenced block of more than
// 40 characters that holds "import", written under the project's "Sources" folder.
QList<ParsedToolCall> writeFileCallsFromMarkdownSwift(const QString& text, const QString& projectRoot);

} // namespace ToolExecutor
