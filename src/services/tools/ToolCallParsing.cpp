#include "services/tools/ToolCallParsing.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <optional>

namespace ToolExecutor {

namespace {

bool isBlank(QChar c, bool lineBreaksToo)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t')
        || (lineBreaksToo && (c == QLatin1Char('\n') || c == QLatin1Char('\r')));
}

QString trimmedOf(const QString& text, bool lineBreaksToo)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start), lineBreaksToo))
        ++start;
    while (end > start && isBlank(text.at(end - 1), lineBreaksToo))
        --end;
    return text.mid(start, end - start);
}

// One candidate text to a call: a strict JSON object with a text "name".
std::optional<ParsedToolCall> decodeToolJSON(const QString& candidate)
{
    const QString text = trimmedOf(candidate, true);
    if (!text.startsWith(QLatin1Char('{')))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString())
        return std::nullopt;
    ParsedToolCall call{name.toString(), {}};
    const QJsonValue arguments = object.value(QStringLiteral("arguments"));
    const QJsonValue parameters = object.value(QStringLiteral("parameters"));
    if (arguments.isObject())
        call.arguments = arguments.toObject();
    else if (parameters.isObject())
        call.arguments = parameters.toObject();
    return call;
}

// The position of the "}" that closes the object opened at `start`; braces inside
// strings do not count.
std::optional<qsizetype> matchingBraceEnd(const QString& text, qsizetype start)
{
    if (start >= text.size() || text.at(start) != QLatin1Char('{'))
        return std::nullopt;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth == 0)
                return i;
        }
    }
    return std::nullopt;
}

} // namespace

QList<ParsedToolCall> parseAllToolCalls(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QStringLiteral("```json"));
    cleaned.remove(QStringLiteral("```"));

    QList<ParsedToolCall> calls;
    const auto add = [&calls](const ParsedToolCall& call) {
        if (!calls.contains(call))
            calls.append(call);
    };

    for (const QString& line : cleaned.split(QLatin1Char('\n'))) {
        if (const auto call = decodeToolJSON(trimmedOf(line, false)))
            add(*call);
    }

    qsizetype i = 0;
    while (i < cleaned.size()) {
        if (cleaned.at(i) == QLatin1Char('{')) {
            if (const auto end = matchingBraceEnd(cleaned, i)) {
                if (const auto call = decodeToolJSON(cleaned.mid(i, *end - i + 1))) {
                    add(*call);
                    i = *end + 1;
                    continue;
                }
            }
        }
        ++i;
    }
    return calls;
}

} // namespace ToolExecutor
