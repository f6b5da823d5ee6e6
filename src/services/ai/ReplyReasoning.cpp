/*
 * Separates a model's thinking from its answer by searching for literal tags, and joins two pieces
 * of text.
 */
#include "services/ai/ReplyReasoning.h"

#include "platform/Text.h"

namespace ReplyReasoning {

namespace {

const QLatin1String kOpen("<think>");
const QLatin1String kClose("</think>");

} // namespace

Split split(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    if (QStringView(text).sliced(start).startsWith(kOpen)) {
        // For "  <think>a</think> b", start is 2, inside 9 and close 10: the reasoning is "a", the
        // answer " b".
        const qsizetype inside = start + kOpen.size();
        const qsizetype close = text.indexOf(kClose, inside);
        if (close < 0)
            return {Text::trimmed(text.sliced(inside)), QString(), true};
        return {Text::trimmed(text.sliced(inside, close - inside)), text.sliced(close + kClose.size()), false};
    }
    const qsizetype close = text.indexOf(kClose);
    // An opening tag further in, as in "Use <think>x</think>", belongs to the answer, and the text
    // stays whole.
    if (close >= 0 && !QStringView(text).first(close).contains(kOpen))
        return {Text::trimmed(text.first(close)), text.sliced(close + kClose.size()), false};
    return {QString(), text, false};
}

QString joined(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("\n\n") + second;
}

} // namespace ReplyReasoning
