#include "services/chat/MessageFormatting.h"

#include "platform/Text.h"
#include "services/tools/ToolCallParsing.h"

namespace {

const QString kFence = QStringLiteral("```");

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

template <typename Predicate>
QString trimmedBy(const QString& text, Predicate strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimmedOfSpacesAndTabs(const QString& text)
{
    return trimmedBy(text, isSpaceOrTab);
}

QString trimmedOfLineBreaks(const QString& text)
{
    return trimmedBy(text, isLineBreak);
}

// The first line feed character at or after `from`: a U+000A that does not close a
// "\r\n" pair (the pair is one character, and not a line feed).
qsizetype indexOfLineFeedCharacter(const QString& text, qsizetype from)
{
    qsizetype at = text.indexOf(u'\n', from);
    while (at > 0 && text.at(at - 1) == u'\r')
        at = text.indexOf(u'\n', at + 1);
    return at;
}

MessageFormatting::Segment makeSegment(bool isCode, const QString& language, const QString& content)
{
    return {QUuid::createUuid(), isCode, language, content};
}

bool holdsToolCall(const QString& text)
{
    return !ToolExecutor::parseAllToolCalls(text).isEmpty();
}

} // namespace

namespace MessageFormatting {

QList<Segment> segments(const QString& text)
{
    QList<Segment> result;
    qsizetype rest = 0; // start of the text still to be read

    qsizetype open = text.indexOf(kFence, rest);
    while (open >= 0) {
        const QString before = text.mid(rest, open - rest);
        if (!Text::isBlank(before))
            result.append(makeSegment(false, {}, trimmedOfLineBreaks(before)));
        rest = open + kFence.size();

        QString language;
        const qsizetype lineEnd = indexOfLineFeedCharacter(text, rest);
        if (lineEnd >= 0) {
            language = trimmedOfSpacesAndTabs(text.mid(rest, lineEnd - rest));
            rest = lineEnd + 1;
        }

        const qsizetype close = text.indexOf(kFence, rest);
        if (close < 0) {
            // An unterminated fence: the remainder is code as it stands.
            result.append(makeSegment(true, language, text.mid(rest)));
            return result;
        }
        result.append(makeSegment(true, language, trimmedOfLineBreaks(text.mid(rest, close - rest))));
        rest = close + kFence.size();
        open = text.indexOf(kFence, rest);
    }

    const QString tail = Text::trimmed(text.mid(rest));
    if (!tail.isEmpty())
        result.append(makeSegment(false, {}, tail));
    if (result.isEmpty() && !text.isEmpty())
        result.append(makeSegment(false, {}, text));
    return result;
}

QString stripToolJSON(const QString& text)
{
    QString stripped = text;
    for (const auto& call : ToolExecutor::parseAllToolCalls(text))
        stripped.remove(QStringLiteral("\"name\":\"") + call.name + u'"');

    // Split at every U+000A, as the joining below puts each one back.
    const QStringList lines = stripped.split(u'\n');
    QStringList kept;
    for (const QString& line : lines) {
        const QString t = trimmedOfSpacesAndTabs(line);
        if (t.startsWith(u'{') && holdsToolCall(t))
            continue;
        if (t.contains(QLatin1String("\"name\":")) && t.contains(QLatin1String("\"arguments\":")))
            continue;
        kept.append(line);
    }
    return Text::trimmed(kept.join(u'\n'));
}

std::optional<QString> inferPath(const QString& language)
{
    const QString trimmed = trimmedOfSpacesAndTabs(language);
    if (trimmed.contains(u'/') || trimmed.contains(u'.'))
        return trimmed;
    return std::nullopt;
}

QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = indexOfLineFeedCharacter(text, start);
        if (end < 0)
            end = text.size();
        if (end > start)
            lines.append(text.mid(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace MessageFormatting
