#include "services/chat/MessageFormatting.h"

#include "platform/Text.h"
#include "services/tools/ToolCallParsing.h"
#include "services/tools/ToolRegistry.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <array>
#include <random>

namespace {

using Text::CharacterSet;

const QString kFence = QStringLiteral("```");

// Finds line feed characters: U+000A that do not close a "\r\n" pair (the pair is one
// character, and not a line feed). Searches only move forward, so the answer for one
// position serves every later one up to it: a text of many fences without a lone line
// feed is read once, not once per fence.
class LineFeedCharacters {
public:
    explicit LineFeedCharacters(const QString& text)
        : m_text(text)
    {
    }

    // The first line feed character at or after `from` (never before an earlier `from`).
    qsizetype next(qsizetype from)
    {
        if (m_searched && (m_found < 0 || m_found >= from))
            return m_found;
        qsizetype at = m_text.indexOf(u'\n', from);
        while (at > 0 && m_text.at(at - 1) == u'\r')
            at = m_text.indexOf(u'\n', at + 1);
        m_searched = true;
        m_found = at;
        return at;
    }

private:
    const QString& m_text;
    bool m_searched = false;
    qsizetype m_found = -1;
};

// Calls `take(start, end)` for each non-empty piece of `text` between line feed
// characters, in order, until it returns false.
template <typename Take>
void forEachNonEmptyLine(const QString& text, Take take)
{
    LineFeedCharacters lineFeeds(text);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = lineFeeds.next(start);
        if (end < 0)
            end = text.size();
        if (end > start && !take(start, end))
            return;
        start = end + 1;
    }
}

// Text::contains(set, c), with the printable ASCII characters, which no set holds,
// answered here: a reply of many fences trims many short pieces.
bool inSet(CharacterSet set, QChar c)
{
    const char16_t u = c.unicode();
    if (u > u' ' && u < 0x7F)
        return false;
    return Text::contains(set, c);
}

// Text::trimmed(text.mid(from, to - from), set), without the copy in between: a reply of
// many fences is cut into many pieces.
QString trimmedPiece(const QString& text, qsizetype from, qsizetype to, CharacterSet set)
{
    while (from < to && inSet(set, text.at(from)))
        ++from;
    while (to > from && inSet(set, text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

bool isBlankPiece(const QString& text, qsizetype from, qsizetype to)
{
    while (from < to && inSet(CharacterSet::WhitespacesAndNewlines, text.at(from)))
        ++from;
    return from == to;
}

// A new random (version 4) id. Segment ids only tell segments apart, and a reply of many
// fences makes many: they come from a generator seeded once per thread from the system,
// not from QUuid::createUuid, whose processor random instruction is slow under a
// hypervisor (a tenth of the time of cutting such a reply). The standard engine draws
// inline, where Qt's goes through a call per number.
QUuid newSegmentId()
{
    thread_local std::mt19937_64 generator = [] {
        std::array<quint32, 8> seed;
        QRandomGenerator::system()->fillRange(seed.data(), qsizetype(seed.size()));
        std::seed_seq sequence(seed.begin(), seed.end());
        return std::mt19937_64(sequence);
    }();
    const quint64 high = generator();
    const quint64 low = generator();
    const auto byte = [low](int index) { return uchar(low >> (8 * (7 - index))); };
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0FFF) | 0x4000),
                 uchar((byte(0) & 0x3F) | 0x80), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6), byte(7));
}

MessageFormatting::Segment makeSegment(bool isCode, QString language, QString content)
{
    return {newSegmentId(), isCode, std::move(language), std::move(content)};
}

// The text without every `"name":"<name>"` of the calls, as if each call's pair were
// removed in turn. One pass does that whenever no removal can join text into a new pair
// or cut into another: each pair stands after "{", "[", ",", white space or at the start,
// and no name holds one of those or a quote. Anything else takes the removals in turn.
QString withoutNamePairs(const QString& text, const QList<ToolExecutor::ParsedToolCall>& calls)
{
    const auto inTurn = [&] {
        QString result = text;
        for (const auto& call : calls)
            result.remove(QStringLiteral("\"name\":\"") + call.name + u'"');
        return result;
    };
    const auto separates = [](QChar c) {
        return c == u'{' || c == u'[' || c == u',' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    };

    QSet<QStringView> names;
    for (const auto& call : calls) {
        if (call.name.contains(u'"') || std::any_of(call.name.begin(), call.name.end(), separates))
            return inTurn();
        names.insert(call.name);
    }
    if (names.isEmpty())
        return text;

    static const QString opening = QStringLiteral("\"name\":\"");
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    qsizetype quote = -1; // the next '"' after a pair's opening, found moving forward only
    for (qsizetype at = text.indexOf(opening); at >= 0; at = text.indexOf(opening, at + 1)) {
        const qsizetype nameStart = at + opening.size();
        if (quote < nameStart)
            quote = text.indexOf(u'"', nameStart);
        if (quote < 0)
            break;
        if (!names.contains(QStringView(text).sliced(nameStart, quote - nameStart)))
            continue;
        if (at > 0 && !separates(text.at(at - 1)))
            return inTurn();
        result.append(QStringView(text).sliced(copied, at - copied));
        copied = quote + 1;
        at = quote - 1; // a pair that begins at the closing quote overlaps: caught above
    }
    result.append(QStringView(text).sliced(copied));
    return result;
}

// The calls of declared tools written in `text`: JSON that merely has a "name" (a
// package.json, a record the user asked for) is the answer, not a call.
QList<ToolExecutor::ParsedToolCall> declaredToolCalls(const QString& text)
{
    QList<ToolExecutor::ParsedToolCall> calls = ToolExecutor::parseAllToolCalls(
        text, [](const QString& name) { return ToolRegistry::shared().accepts(name); });
    calls.removeIf([](const ToolExecutor::ParsedToolCall& call) { return call.name.isEmpty(); });
    return calls;
}


} // namespace

namespace MessageFormatting {

void forEachSegment(const QString& text, const std::function<void(Segment&&)>& take)
{
    bool any = false;
    const auto emit = [&](bool isCode, QString language, QString content) {
        any = true;
        take(makeSegment(isCode, std::move(language), std::move(content)));
    };
    qsizetype rest = 0; // start of the text still to be read
    LineFeedCharacters lineFeeds(text);

    qsizetype open = text.indexOf(kFence, rest);
    while (open >= 0) {
        if (!isBlankPiece(text, rest, open))
            emit(false, {}, trimmedPiece(text, rest, open, CharacterSet::Newlines));
        rest = open + kFence.size();

        QString language;
        const qsizetype lineEnd = lineFeeds.next(rest);
        if (lineEnd >= 0) {
            language = trimmedPiece(text, rest, lineEnd, CharacterSet::Whitespaces);
            rest = lineEnd + 1;
        }

        const qsizetype close = text.indexOf(kFence, rest);
        if (close < 0) {
            // An unterminated fence: the remainder is code as it stands.
            emit(true, std::move(language), text.mid(rest));
            return;
        }
        emit(true, std::move(language), trimmedPiece(text, rest, close, CharacterSet::Newlines));
        rest = close + kFence.size();
        open = text.indexOf(kFence, rest);
    }

    QString tail = trimmedPiece(text, rest, text.size(), CharacterSet::WhitespacesAndNewlines);
    if (!tail.isEmpty())
        emit(false, {}, std::move(tail));
    if (!any && !text.isEmpty())
        emit(false, {}, text);
}

qsizetype segmentBound(const QString& text)
{
    // Every segment but the last ends at a fence, and fences do not overlap.
    qsizetype fences = 0;
    for (qsizetype at = text.indexOf(kFence); at >= 0; at = text.indexOf(kFence, at + kFence.size()))
        ++fences;
    return fences + 1;
}

QList<Segment> segments(const QString& text)
{
    QList<Segment> result;
    forEachSegment(text, [&](Segment&& segment) { result.append(std::move(segment)); });
    return result;
}

bool holdsToolCall(const QString& text)
{
    return !declaredToolCalls(text).isEmpty();
}

QString stripToolJSON(const QString& text)
{
    // Only a call's `"name":"<name>"` is removed before the lines are read: a text that
    // holds no such opening needs no parse of its calls for it.
    static const QString namePairOpening = QStringLiteral("\"name\":\"");
    // Only a text that holds a call of a declared tool loses the lines that merely name
    // both keys: in any other, such a line is the model's answer (a record it was asked
    // for, a config), not a call.
    const QList<ToolExecutor::ParsedToolCall> calls
        = text.contains(QLatin1String("\"name\"")) ? declaredToolCalls(text) : QList<ToolExecutor::ParsedToolCall>();
    const QString stripped = text.contains(namePairOpening) ? withoutNamePairs(text, calls) : text;

    // Split at every U+000A, and the kept lines joined with one each. Only a line that
    // holds a "name" key can be dropped: one that names both keys, or one that starts with
    // "{" and holds a call, whose "name" key is written as such or with escapes. So only
    // lines with `"name"` or a backslash are read; the runs of lines between the dropped
    // ones are copied whole, and a text that drops none is not copied at all.
    const QStringView whole(stripped);
    const auto drops = [&](qsizetype start, qsizetype end) {
        qsizetype first = start;
        qsizetype last = end;
        while (first < last && inSet(CharacterSet::Whitespaces, whole.at(first)))
            ++first;
        while (last > first && inSet(CharacterSet::Whitespaces, whole.at(last - 1)))
            --last;
        const QStringView t = whole.sliced(first, last - first);
        // The cheap test goes first, so that a line of the usual call shape is not parsed.
        if (!calls.isEmpty() && t.contains(QLatin1String("\"name\":")) && t.contains(QLatin1String("\"arguments\":")))
            return true;
        return t.startsWith(u'{') && holdsToolCall(t.toString());
    };

    QString kept;
    bool anyDropped = false;
    bool anyKept = false;
    qsizetype runStart = 0; // the first line neither copied nor dropped yet
    const auto keepRun = [&](qsizetype from, qsizetype to) {
        if (anyKept)
            kept += u'\n';
        kept += whole.sliced(from, to - from);
        anyKept = true;
    };
    // The next `"name"` and the next backslash, each searched again only once passed.
    qsizetype name = stripped.indexOf(QLatin1String("\"name\""));
    qsizetype backslash = stripped.indexOf(u'\\');
    for (;;) {
        const qsizetype at = name < 0 ? backslash : backslash < 0 ? name : std::min(name, backslash);
        if (at < 0)
            break;
        const qsizetype lineStart = at == 0 ? 0 : stripped.lastIndexOf(u'\n', at - 1) + 1;
        qsizetype lineEnd = stripped.indexOf(u'\n', at);
        if (lineEnd < 0)
            lineEnd = stripped.size();
        if (drops(lineStart, lineEnd)) {
            if (!anyDropped)
                kept.reserve(stripped.size());
            anyDropped = true;
            // The lines between the last dropped line and this one, without the line feed
            // that ends the last of them.
            if (lineStart > runStart)
                keepRun(runStart, lineStart - 1);
            runStart = lineEnd + 1;
        }
        const qsizetype next = lineEnd + 1;
        if (name >= 0 && name < next)
            name = stripped.indexOf(QLatin1String("\"name\""), next);
        if (backslash >= 0 && backslash < next)
            backslash = stripped.indexOf(u'\\', next);
    }
    if (!anyDropped)
        return Text::trimmed(stripped);
    if (runStart <= stripped.size())
        keepRun(runStart, stripped.size());
    return Text::trimmed(kept);
}

std::optional<QString> inferPath(const QString& language)
{
    const QString trimmed = Text::trimmed(language, CharacterSet::Whitespaces);
    if (trimmed.contains(u'/') || trimmed.contains(u'.'))
        return trimmed;
    return std::nullopt;
}

QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    forEachNonEmptyLine(text, [&](qsizetype start, qsizetype end) {
        lines.append(text.mid(start, end - start));
        return true;
    });
    return lines;
}

bool hasNonEmptyLines(const QString& text, qsizetype count)
{
    qsizetype found = 0;
    if (count > 0)
        forEachNonEmptyLine(text, [&](qsizetype, qsizetype) { return ++found < count; });
    return found >= count;
}

} // namespace MessageFormatting
