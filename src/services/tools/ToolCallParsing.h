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
// prose around it. Calls on a line of their own come first, in line order, then those
// only found inside the text; a call equal to an earlier one is dropped. Never fails.
QList<ParsedToolCall> parseAllToolCalls(const QString& text);

} // namespace ToolExecutor
