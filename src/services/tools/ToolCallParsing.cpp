#include "services/tools/ToolCallParsing.h"

#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/FileToolHandlers.h"
#include "services/tools/PlacedToolCall.h"
#include "services/tools/PythonCallList.h"
#include "services/tools/TaggedToolCalls.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace ToolExecutor {

namespace {

// The white space a JSON document may carry around its value.
bool isJsonSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A code-fence marker ("```json" or a bare "```") starting at `at`: its length, or 0.
// Models wrap calls in fences, sometimes on the call's own line; the markers are no
// part of the JSON.
qsizetype fenceAt(const char16_t* d, qsizetype at, qsizetype end)
{
    if (end - at < 3 || d[at] != u'`' || d[at + 1] != u'`' || d[at + 2] != u'`')
        return 0;
    if (end - at >= 7 && QStringView(d + at + 3, 4) == QLatin1String("json"))
        return 7;
    return 3;
}

// A fence marker ending just before `end`: its length, or 0.
qsizetype fenceBefore(const char16_t* d, qsizetype begin, qsizetype end)
{
    if (end - begin >= 7 && QStringView(d + end - 4, 4) == QLatin1String("json") && fenceAt(d, end - 7, end) == 7)
        return 7;
    if (end - begin >= 3 && fenceAt(d, end - 3, end) == 3)
        return 3;
    return 0;
}

// The first position from `at` that is neither JSON white space nor a fence marker.
qsizetype skipSpaceAndFences(const char16_t* d, qsizetype at, qsizetype end)
{
    while (at < end) {
        if (isJsonSpace(d[at]))
            ++at;
        else if (const qsizetype fence = fenceAt(d, at, end))
            at += fence;
        else
            break;
    }
    return at;
}

// The candidate without the fence markers that stand outside its string values, or
// nothing when it has none there. A marker inside a string is content (a write_file of
// Markdown carries its own fences) and stays.
std::optional<QString> withoutFencesOutsideStrings(QStringView candidate)
{
    const char16_t* d = candidate.utf16();
    const qsizetype n = candidate.size();
    std::optional<QString> result;
    bool inString = false;
    bool escaped = false;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (d[i] == u'\\')
                escaped = true;
            else if (d[i] == u'"')
                inString = false;
        } else if (d[i] == u'"') {
            inString = true;
        } else if (const qsizetype fence = fenceAt(d, i, n)) {
            if (!result)
                result.emplace().reserve(n);
            result->append(candidate.sliced(copied, i - copied));
            copied = i + fence;
            i = copied - 1;
        }
    }
    if (result)
        result->append(candidate.sliced(copied));
    return result;
}

// One candidate, already known to run from a "{" to its closing "}", to a call: a strict
// JSON object with a text "name".
std::optional<ParsedToolCall> decodeToolJSON(QStringView candidate)
{
    QJsonParseError error;
    std::optional<QString> cleaned;
    if (candidate.contains(QLatin1String("```")))
        cleaned = withoutFencesOutsideStrings(candidate);
    const QByteArray utf8 = cleaned ? cleaned->toUtf8() : candidate.toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return callFromObject(document.object());
}

// For every "{" of a text: where the object it opens closes, and whether that object may
// have a text "name" at its top level, all in one pass.
//
// A scan started at a "{" begins outside any string, so two "{" can disagree on which
// quotes open strings (one inside a string literal, one outside). Scans that reach a
// position in the same lexical state agree from then on, and there are only three states
// (outside a string, inside, just after a backslash inside), so the pass follows at most
// three tracks. Each track keeps a stack of depth levels; a level holds every "{" that its
// "}" will close, kept as a small tree so that two tracks meeting in one state merge
// their levels without copying.
//
// Adversarial text makes every character a "{", so the table of closes holds a number per
// character; `Index` is the narrowest type that can number the text's characters, which
// keeps the memory touched (and the page faults that dominate on large texts) small.
// For the same reason no table keeps where each "{" stands: the walks over the braces
// find them again in the text, in the same order.
template <typename Index>
class BraceMap {
public:
    explicit BraceMap(QStringView text)
        : m_text(text)
    {
        const qsizetype opens = text.count(u'{');
        m_closes.reserve(opens);
        m_named.reserve(opens);
        scan();
    }

    qsizetype count() const { return qsizetype(m_closes.size()); }
    // The closing "}" of the object opened by `brace`, or -1 when it never closes.
    qsizetype close(qsizetype brace) const { return m_closes[size_t(brace)]; }
    // False only when the object can hold no text "name" member at its top level.
    bool mayBeCall(qsizetype brace) const { return m_named[size_t(brace)]; }

private:
    enum State { outside, inside, escaped, stateCount };
    // A level is one "{" (its index, 0 or more) or two levels joined (-1 - join index).
    using Level = Index;

    // The levels of one track, innermost last. "{" opened one after another with none
    // closed in between are kept as one run: a text of nested "{" holds one entry, not a
    // number per character.
    class Stack {
    public:
        Stack() = default;
        Stack(Stack&& other) noexcept
            : m_entries(std::exchange(other.m_entries, {})), m_levels(std::exchange(other.m_levels, 0))
        {
        }
        Stack& operator=(Stack&& other) noexcept
        {
            m_entries = std::exchange(other.m_entries, {});
            m_levels = std::exchange(other.m_levels, 0);
            return *this;
        }

        void swap(Stack& other) noexcept
        {
            m_entries.swap(other.m_entries);
            std::swap(m_levels, other.m_levels);
        }

        bool empty() const { return m_levels == 0; }
        std::size_t size() const { return m_levels; }
        void clear()
        {
            m_entries.clear();
            m_levels = 0;
        }
        Level back() const { return m_entries.back().top(); }

        void pushBrace(Level brace)
        {
            if (!m_entries.empty() && m_entries.back().first >= 0 && m_entries.back().top() + 1 == brace)
                ++m_entries.back().length;
            else
                m_entries.push_back({brace, 1});
            ++m_levels;
        }

        Level pop()
        {
            Entry& entry = m_entries.back();
            const Level level = entry.top();
            if (--entry.length == 0)
                m_entries.pop_back();
            --m_levels;
            return level;
        }

        // The level `depth` places from the top (1 the innermost), once separateTop has
        // given each of the levels down to there an entry of its own.
        Level& separated(std::size_t depth) { return m_entries[m_entries.size() - depth].first; }

        // Gives each of the top `depth` levels an entry of its own; costs `depth`.
        void separateTop(std::size_t depth)
        {
            std::vector<Level> top;
            top.reserve(depth);
            while (top.size() < depth) {
                Entry& entry = m_entries.back();
                top.push_back(entry.top());
                if (--entry.length == 0)
                    m_entries.pop_back();
            }
            for (auto level = top.rbegin(); level != top.rend(); ++level)
                m_entries.push_back({*level, 1});
        }

    private:
        // A run of `length` "{" from index `first`, or a single join (length 1).
        struct Entry {
            Level first;
            Index length;
            Level top() const { return Level(first + length - 1); }
        };
        std::vector<Entry> m_entries;
        std::size_t m_levels = 0;
    };

    struct Join {
        Level left;
        Level right;
        bool named = false; // set after the join: holds for both sides
    };

    void scan()
    {
        const char16_t* d = m_text.utf16();
        const qsizetype n = m_text.size();
        for (qsizetype i = 0; i < n; ++i) {
            switch (d[i]) {
            case u'"':
                if (!m_stacks[outside].empty() && startsNameMember(i))
                    markNamed(m_stacks[outside].back());
                if (m_stacks[escaped].empty())
                    m_stacks[escaped].swap(m_stacks[outside]);
                else
                    m_stacks[escaped] = merged(std::move(m_stacks[escaped]), std::move(m_stacks[outside]));
                m_stacks[outside].swap(m_stacks[inside]);
                m_stacks[inside].swap(m_stacks[escaped]);
                m_stacks[escaped].clear();
                break;
            case u'\\':
                m_stacks[inside].swap(m_stacks[escaped]);
                break;
            case u'{':
                joinEscapedToInside();
                m_stacks[outside].pushBrace(Level(count()));
                m_closes.push_back(-1);
                m_named.push_back(false);
                break;
            case u'}':
                joinEscapedToInside();
                if (!m_stacks[outside].empty()) {
                    resolve(m_stacks[outside].pop(), Index(i));
                }
                break;
            default:
                joinEscapedToInside();
                break;
            }
        }
    }

    void markNamed(Level level)
    {
        if (level >= 0)
            m_named[level] = true;
        else
            m_joins[-1 - level].named = true;
    }

    // Called for nearly every character: the test stays inline, the merge does not.
    void joinEscapedToInside()
    {
        if (!m_stacks[escaped].empty()) [[unlikely]]
            joinEscaped();
    }

    void joinEscaped() { m_stacks[inside] = merged(std::move(m_stacks[inside]), std::move(m_stacks[escaped])); }

    // Two tracks in one state: their levels meet depth by depth, counted from the top.
    // Costs the shorter stack's length, and each of its levels disappears into a join.
    Stack merged(Stack a, Stack b)
    {
        if (a.size() < b.size())
            a.swap(b);
        if (b.empty())
            return a; // the common case: every quote merges with the empty escaped track
        a.separateTop(b.size());
        b.separateTop(b.size());
        for (std::size_t k = 1; k <= b.size(); ++k) {
            Level& target = a.separated(k);
            m_joins.push_back({target, b.separated(k)});
            target = Level(-Level(m_joins.size()));
        }
        return a;
    }

    // Every "{" of a level closes at `at`; a flag set on a join holds for all below it.
    void resolve(Level level, Index at)
    {
        if (level >= 0) {
            m_closes[level] = at;
            return;
        }
        std::vector<std::pair<Level, bool>> pending{{level, false}};
        while (!pending.empty()) {
            const auto [id, inherited] = pending.back();
            pending.pop_back();
            if (id >= 0) {
                m_closes[id] = at;
                m_named[id] = m_named[id] || inherited;
                continue;
            }
            const Join& join = m_joins[-1 - id];
            pending.push_back({join.left, inherited || join.named});
            pending.push_back({join.right, inherited || join.named});
        }
    }

    // Whether the string opening at `quote` is a member key that may read "name" and is
    // followed by a text value. Keys with escapes are taken as possible names; looks at
    // only a few characters beyond the key and the white space after it.
    bool startsNameMember(qsizetype quote) const
    {
        const char16_t* d = m_text.utf16();
        const qsizetype n = m_text.size();
        constexpr qsizetype longestEscapedName = 4 * 6; // "\uXXXX" per letter
        qsizetype i = quote + 1;
        bool hasEscape = false;
        for (; i < n && i - quote <= longestEscapedName + 1; ++i) {
            if (d[i] == u'\\') {
                hasEscape = true;
                ++i;
            } else if (d[i] == u'"') {
                break;
            }
        }
        if (i >= n || d[i] != u'"')
            return false;
        if (!hasEscape && QStringView(d + quote + 1, i - quote - 1) != QLatin1String("name"))
            return false;
        i = skipSpaceAndFences(d, i + 1, n);
        if (i >= n || d[i] != u':')
            return false;
        i = skipSpaceAndFences(d, i + 1, n);
        return i < n && d[i] == u'"';
    }

    QStringView m_text;
    std::vector<Index> m_closes;
    std::vector<bool> m_named;
    std::vector<Join> m_joins;
    Stack m_stacks[stateCount];
};

// The calls in the order found, each once: equal calls share a hash bucket.
class CallList {
public:
    void add(ParsedToolCall call)
    {
        const size_t key = qHash(call.arguments, qHash(call.name));
        const auto range = m_byHash.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            if (m_calls.at(*it) == call)
                return;
        }
        m_byHash.insert(key, m_calls.size());
        m_calls.append(std::move(call));
    }
    QList<ParsedToolCall> take() { return std::move(m_calls); }

private:
    QList<ParsedToolCall> m_calls;
    QMultiHash<size_t, qsizetype> m_byHash;
};

// The "{" of a text in order, each with its number among them.
class BraceCursor {
public:
    explicit BraceCursor(QStringView text)
        : m_text(text)
    {
        next();
    }

    bool atEnd() const { return m_position < 0; }
    qsizetype position() const { return m_position; }
    qsizetype index() const { return m_index; }
    // The library search is fast over long stretches without a brace, but a call per
    // brace costs more than the scan that found them on text that is mostly "{": a brace
    // right after the last one is taken without it.
    void next()
    {
        const qsizetype at = m_position + 1;
        if (at < m_text.size() && m_text.utf16()[at] == u'{')
            m_position = at;
        else
            m_position = m_text.indexOf(u'{', at);
        ++m_index;
    }

private:
    QStringView m_text;
    qsizetype m_position = -1;
    qsizetype m_index = -1;
};

// The JSON calls in the order they are taken, equal ones not yet dropped.
template <typename Index>
std::vector<PlacedToolCall> findJsonCalls(const QString& text)
{
    const BraceMap<Index> braces(text);
    std::vector<PlacedToolCall> calls;
    // The "{" that begin a call found on a line: the walk below skips them unread.
    std::vector<bool> lineCall(braces.count(), false);

    // A line is a call only when, without the white space and fence markers at its ends,
    // it runs from a "{" to that brace's own "}".
    const char16_t* d = QStringView(text).utf16();
    BraceCursor brace(text);
    for (qsizetype lineStart = 0; lineStart <= text.size();) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const qsizetype first = skipSpaceAndFences(d, lineStart, lineEnd);
        qsizetype last = lineEnd - 1;
        while (last > first) {
            if (isJsonSpace(d[last]))
                --last;
            else if (const qsizetype fence = fenceBefore(d, first, last + 1))
                last -= fence;
            else
                break;
        }
        while (!brace.atEnd() && brace.position() < first)
            brace.next();
        if (first <= last && d[first] == u'{' && braces.close(brace.index()) == last
            && braces.mayBeCall(brace.index())) {
            if (auto call = decodeToolJSON(QStringView(text).sliced(first, last - first + 1))) {
                lineCall[brace.index()] = true;
                calls.push_back({first, last + 1, std::move(*call)});
            }
        }
        lineStart = lineEnd + 1;
    }

    // An object that fails to decode may hold one that does, so each is tried. Nested
    // objects that all fail (a reply of "{\"name\":\"x\",\"a\":" repeated, each a
    // comma short) would cost the square of the text, so the decoding spent here is
    // bounded by a few times its length: once that is spent, an object longer than
    // what is left is passed over, and the smaller ones inside it still get their turn.
    qsizetype decodeBudget = 8 * qsizetype(text.size()) + 65536;
    qsizetype resume = 0;
    for (BraceCursor cursor(text); !cursor.atEnd(); cursor.next()) {
        const qsizetype b = cursor.index();
        const qsizetype start = cursor.position();
        const qsizetype end = braces.close(b);
        if (start < resume || end < 0 || !braces.mayBeCall(b))
            continue;
        if (lineCall[b]) {
            resume = end + 1;
            continue;
        }
        const qsizetype length = end - start + 1;
        if (length > decodeBudget)
            continue;
        decodeBudget -= length;
        if (auto call = decodeToolJSON(QStringView(text).sliced(start, length))) {
            calls.push_back({start, end + 1, std::move(*call)});
            resume = end + 1;
        }
    }
    return calls;
}

// The stretches of text that the calls read in one format cover, joined where they
// overlap, to ask whether a place lies inside one of them.
class SpanCoverage {
public:
    void add(qsizetype begin, qsizetype end) { m_spans.emplace_back(begin, end); }

    void seal()
    {
        std::sort(m_spans.begin(), m_spans.end());
        std::vector<std::pair<qsizetype, qsizetype>> joined;
        for (const auto& span : m_spans) {
            if (!joined.empty() && span.first < joined.back().second)
                joined.back().second = std::max(joined.back().second, span.second);
            else
                joined.push_back(span);
        }
        m_spans = std::move(joined);
    }

    bool covers(qsizetype at) const
    {
        auto after = std::upper_bound(m_spans.begin(), m_spans.end(), at,
                                      [](qsizetype place, const auto& span) { return place < span.first; });
        return after != m_spans.begin() && at < std::prev(after)->second;
    }

private:
    std::vector<std::pair<qsizetype, qsizetype>> m_spans;
};

enum CallFormat { tagFormat, pythonFormat, jsonFormat, formatCount };

struct FoundCall {
    PlacedToolCall placed;
    CallFormat format;
};

// The calls to return, from the candidates of every format in their final order: one
// standing inside a call read in another format is part of that call (a JSON object in
// a <tool_call> block, a tag quoted in a JSON text value); a problem is dropped where a
// call was read inside its block after all; equal calls are kept once.
QList<ParsedToolCall> chosenCalls(std::vector<FoundCall> candidates,
                                  const std::function<bool(const QString& name)>& isToolName)
{
    if (isToolName) {
        std::erase_if(candidates, [&](const FoundCall& candidate) {
            const ParsedToolCall& call = candidate.placed.call;
            return !(call.name.isEmpty() && !call.problem.isEmpty()) && !isToolName(call.name);
        });
    }
    SpanCoverage read[formatCount];
    std::vector<qsizetype> readStarts;
    for (const FoundCall& candidate : candidates) {
        if (candidate.placed.call.problem.isEmpty()) {
            read[candidate.format].add(candidate.placed.begin, candidate.placed.end);
            readStarts.push_back(candidate.placed.begin);
        }
    }
    for (SpanCoverage& coverage : read)
        coverage.seal();
    std::sort(readStarts.begin(), readStarts.end());

    CallList calls;
    for (FoundCall& candidate : candidates) {
        const PlacedToolCall& placed = candidate.placed;
        bool inside = false;
        for (int format = 0; format < formatCount && !inside; ++format)
            inside = format != candidate.format && read[format].covers(placed.begin);
        if (inside)
            continue;
        if (!placed.call.problem.isEmpty()) {
            const auto start = std::lower_bound(readStarts.begin(), readStarts.end(), placed.begin);
            if (start != readStarts.end() && *start < placed.end)
                continue;
        }
        calls.add(std::move(candidate.placed.call));
    }
    return calls.take();
}

} // namespace

QList<ParsedToolCall> parseAllToolCalls(const QString& text)
{
    return parseAllToolCalls(text, {});
}

QList<ParsedToolCall> parseAllToolCalls(const QString& text, const std::function<bool(const QString& name)>& isToolName)
{
    std::vector<FoundCall> candidates;
    for (PlacedToolCall& placed : TaggedToolCalls::find(text))
        candidates.push_back({std::move(placed), tagFormat});
    for (PlacedToolCall& placed : PythonCallList::find(text))
        candidates.push_back({std::move(placed), pythonFormat});
    // Both lists are in text order; together they must be too.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const FoundCall& a, const FoundCall& b) { return a.placed.begin < b.placed.begin; });
    std::vector<PlacedToolCall> json = text.size() < std::numeric_limits<std::int32_t>::max()
                                           ? findJsonCalls<std::int32_t>(text)
                                           : findJsonCalls<qsizetype>(text);
    for (PlacedToolCall& placed : json)
        candidates.push_back({std::move(placed), jsonFormat});
    return chosenCalls(std::move(candidates), isToolName);
}

namespace {

// The file a salvaged Swift block is written to: the app struct's name beside "@main",
// else the first struct's name when it stands on the same line as "struct", else a
// name by position.
QString inferSwiftFileName(const QString& code, qsizetype index)
{
    // Swift's patterns read \w and \s over all of Unicode.
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    if (code.contains(QLatin1String("@main"))) {
        static const QRegularExpression app(QStringLiteral(R"(struct\s+(\w+)\s*:\s*App)"), unicode);
        const QRegularExpressionMatch match = app.match(code);
        return match.hasMatch() ? match.captured(1) + QStringLiteral(".swift") : QStringLiteral("App.swift");
    }
    static const QRegularExpression anyStruct(QStringLiteral(R"(struct\s+(\w+))"), unicode);
    const QRegularExpressionMatch match = anyStruct.match(code);
    if (match.hasMatch()) {
        static const QRegularExpression spacesAndTabs(QStringLiteral("[ \t]"));
        const QStringList pieces = match.captured(0).split(spacesAndTabs, Qt::SkipEmptyParts);
        if (pieces.size() >= 2)
            return pieces.at(1) + QStringLiteral(".swift");
    }
    return index == 0 ? QStringLiteral("ContentView.swift") : QStringLiteral("Generated%1.swift").arg(index + 1);
}

// When a fence's tag (from `tagStart`) names another language and ends its line: the
// position after that block's closing fence, or the text's end when it never closes.
// Otherwise -1: the fence opens no block.
qsizetype otherLanguageBlockEnd(const QString& text, qsizetype tagStart)
{
    const qsizetype n = text.size();
    qsizetype i = tagStart;
    while (i < n && (text.at(i).isLetterOrNumber() || QStringView(u"+#-._").contains(text.at(i))))
        ++i;
    if (i == tagStart)
        return -1;
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\r'))
        ++i;
    if (i >= n || text.at(i) != u'\n')
        return -1;
    const qsizetype close = text.indexOf(QLatin1String("```"), i + 1);
    return close < 0 ? n : close + 3;
}

} // namespace

QList<ParsedToolCall> writeFileCallsFromMarkdownSwift(const QString& text, const QString& projectRoot)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot) + QStringLiteral("/Sources");
    QList<ParsedToolCall> calls;
    // A block is a fence, an optional "swift" tag, white space holding a line break, and
    // the shortest run up to the next fence. A block of another language is passed over
    // whole: were only its opening skipped, its closing fence would open a "block" of the
    // prose after it and swallow the opening of the Swift block that follows. Walked by
    // hand rather than by a lazy pattern: a pattern engine retries the run from every
    // line break of an unclosed opening, which is quadratic; here each fence is looked at
    // once.
    static const QLatin1String fence("```");
    const qsizetype n = text.size();
    qsizetype at = text.indexOf(fence);
    while (at >= 0) {
        qsizetype i = at + fence.size();
        if (QStringView(text).sliced(i).startsWith(QLatin1String("swift")))
            i += 5;
        qsizetype lastBreak = -1;
        for (; i < n && text.at(i).isSpace(); ++i) {
            if (text.at(i) == u'\n')
                lastBreak = i;
        }
        if (lastBreak < 0) {
            const qsizetype otherBlockEnd = otherLanguageBlockEnd(text, at + fence.size());
            if (otherBlockEnd < 0) {
                at = text.indexOf(fence, at + 1);
                continue;
            }
            at = text.indexOf(fence, otherBlockEnd);
            continue;
        }
        const qsizetype close = text.indexOf(fence, lastBreak + 1);
        if (close < 0)
            break;
        const QString code = Text::trimmed(text.sliced(lastBreak + 1, close - lastBreak - 1));
        if (Text::length(code) > 40 && code.contains(QLatin1String("import"))) {
            const QString path = folder + u'/' + inferSwiftFileName(code, calls.size());
            calls.append({QString(FileTools::writeFile),
                          QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("content"), code}}});
        }
        at = text.indexOf(fence, close + fence.size());
    }
    return calls;
}

} // namespace ToolExecutor
