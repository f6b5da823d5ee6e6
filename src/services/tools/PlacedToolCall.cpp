/*
 * Helpers for reading a tool call out of a model's text: one strips a surrounding code fence, the
 * other turns a parsed object into a call.
 */
#include "services/tools/PlacedToolCall.h"

#include <QLatin1String>

namespace ToolExecutor {

std::optional<ParsedToolCall> callFromObject(const QJsonObject& object)
{
    const QJsonValue name = object.value(QLatin1String("name"));
    if (!name.isString())
        return std::nullopt;
    ParsedToolCall call{name.toString(), {}};
    const QJsonValue arguments = object.value(QLatin1String("arguments"));
    const QJsonValue parameters = object.value(QLatin1String("parameters"));
    // An "arguments" object wins even when empty; "parameters" counts only when "arguments" is
    // missing or no object, such as a string.
    if (arguments.isObject())
        call.arguments = arguments.toObject();
    else if (parameters.isObject())
        call.arguments = parameters.toObject();
    return call;
}

QStringView withoutEnclosingFence(QStringView text)
{
    static const QLatin1String fence("```");
    text = text.trimmed();
    if (!text.startsWith(fence))
        return text;
    const qsizetype lineEnd = text.indexOf(u'\n');
    if (lineEnd < 0)
        return text;
    // Only a language tag may follow the opening marker on its line.
    for (const QChar c : text.sliced(fence.size(), lineEnd - fence.size()).trimmed()) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'+' && c != u'_')
            return text;
    }
    QStringView inner = text.sliced(lineEnd + 1);
    // The closing marker is optional: a fenced text cut off before it still loses its opening
    // line.
    if (inner.endsWith(fence))
        inner.chop(fence.size());
    return inner.trimmed();
}

} // namespace ToolExecutor
