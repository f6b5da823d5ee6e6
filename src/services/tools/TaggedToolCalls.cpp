/*
 * Finds the tool calls a model wrote into its text as tags, in four notations: tool_call blocks,
 * function blocks, [TOOL_CALLS] markers and DeepSeek's call blocks. A scanner walks the text from
 * left to right and hands each opening marker to the reader of its notation. The reader appends
 * calls, or an entry that carries a problem text, and returns the place where the walk goes on.
 * The readers share the list of results and a set of cached marker searches. All places are UTF-16
 * offsets into the text passed in, even where a reader works on a trimmed part of it.
 */
#include "services/tools/TaggedToolCalls.h"

#include "services/tools/PythonLiteral.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

namespace TaggedToolCalls {

using ToolExecutor::ParsedToolCall;
using ToolExecutor::PlacedToolCall;

namespace {

constexpr QStringView toolCallOpen = u"<tool_call>";
constexpr QStringView toolCallClose = u"</tool_call>";
constexpr QStringView functionOpen = u"<function=";
constexpr QStringView functionClose = u"</function>";
constexpr QStringView parameterOpen = u"<parameter=";
constexpr QStringView parameterClose = u"</parameter>";
constexpr QStringView mistralCalls = u"[TOOL_CALLS]";
constexpr QStringView mistralCallId = u"[CALL_ID]";
constexpr QStringView mistralArgs = u"[ARGS]";
// The DeepSeek markers use U+FF5C and U+2581, not the ASCII bar and underscore, so a tag typed
// with ASCII characters does not match.
constexpr QStringView deepSeekCallBegin = u"<\uFF5Ctool\u2581call\u2581begin\uFF5C>";
constexpr QStringView deepSeekCallEnd = u"<\uFF5Ctool\u2581call\u2581end\uFF5C>";
constexpr QStringView deepSeekCallsEnd = u"<\uFF5Ctool\u2581calls\u2581end\uFF5C>";
constexpr QStringView deepSeekSeparator = u"<\uFF5Ctool\u2581sep\uFF5C>";

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Letters and digits are Unicode ones, so a name need not be ASCII. White space, quotes, angle
// brackets and square brackets end a name, which is what stops nameEnd() at the marker that
// follows it.
bool isNameChar(char16_t c)
{
    return QChar(c).isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':';
}

// The next place of a marker at or after a position. Asked from places that only move
// forward, it reads each stretch of the text once: an answer beyond the place asked
// from stays the answer until the place passes it, and "none" stays "none".
class NextMarker {
public:
    NextMarker(QStringView text, QStringView marker)
        : m_text(text)
        , m_marker(marker)
    {
    }

    // The place, or the text's size when there is none.
    qsizetype from(qsizetype at)
    {
        // Searches again only on the first call, for a place before the last search's start, or
        // once the found marker lies behind. With a marker at 40 and a search from 10, the places
        // 10 to 40 all get 40 from the cache, and 41 starts a new search. After a search that
        // found nothing, later places start none.
        if (m_searchedFrom < 0 || at < m_searchedFrom || (m_found >= 0 && m_found < at)) {
            m_searchedFrom = at;
            m_found = m_text.indexOf(m_marker, at);
        }
        return m_found < 0 ? m_text.size() : m_found;
    }

private:
    QStringView m_text;
    QStringView m_marker;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// Strict: text after the object, or a list at the top level, gives nullopt just as broken JSON
// does. Callers then try a looser reading or report a problem.
std::optional<QJsonObject> jsonObject(QStringView text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The closing brace of the JSON object opening at `open`, its strings passed over, or
// -1 when it does not close before `limit`.
qsizetype jsonObjectEnd(QStringView text, qsizetype open, qsizetype limit)
{
    const char16_t* d = text.utf16();
    int depth = 0;
    bool inString = false;
    // Expects an opening brace at `open`, which takes the depth to 1. In {"a":"}"} the brace at
    // offset 6 is inside a string and is passed over, and offset 8 is returned. Only braces are
    // counted, so the range found may still be invalid JSON.
    for (qsizetype i = open; i < limit; ++i) {
        const char16_t c = d[i];
        if (inString) {
            // Skips the escaped character as well, so an escaped quote does not end the string.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// The name a body that cannot be read still gives: the text after its first "name" key.
QString sniffedName(QStringView body)
{
    qsizetype key = -1;
    // Looks for both quote styles and keeps the earlier hit, so the order of this list does not
    // matter.
    for (const QStringView quoted : {QStringView(u"\"name\""), QStringView(u"'name'")}) {
        const qsizetype at = body.indexOf(quoted);
        if (at >= 0 && (key < 0 || at < key))
            key = at;
    }
    if (key < 0)
        return {};
    // Both spellings of the key are six characters long, quotes included.
    qsizetype i = key + 6;
    while (i < body.size() && isSpace(body[i].unicode()))
        ++i;
    if (i >= body.size() || body[i] != u':')
        return {};
    ++i;
    while (i < body.size() && isSpace(body[i].unicode()))
        ++i;
    if (i >= body.size() || (body[i] != u'"' && body[i] != u'\''))
        return {};
    const QChar quote = body[i];
    const qsizetype start = ++i;
    constexpr qsizetype longestName = 128;
    while (i < body.size() && i - start <= longestName && body[i] != quote && isNameChar(body[i].unicode()))
        ++i;
    // Only a name directly followed by its own quote counts. One that is cut off, or that holds a
    // character such as a space, gives an empty string and not a fragment.
    return i < body.size() && body[i] == quote ? body.sliced(start, i - start).toString() : QString();
}

// A call object read from a template's block; its arguments may also be JSON written
// into a text, as the chat APIs send them.
std::optional<ParsedToolCall> blockCall(const QJsonObject& object)
{
    std::optional<ParsedToolCall> call = ToolExecutor::callFromObject(object);
    const QJsonValue arguments = object.value(QLatin1String("arguments"));
    // Arguments that callFromObject() already read are kept. A text that does not decode to an
    // object leaves them empty and adds no problem here.
    if (call && call->arguments.isEmpty() && arguments.isString()) {
        if (std::optional<QJsonObject> decoded = jsonObject(arguments.toString()))
            call->arguments = *decoded;
    }
    return call;
}

// Good for one scan, since scan() moves the list of results out. It holds views of the caller's
// text and no copy, so that text must outlive it.
class Scanner {
public:
    explicit Scanner(QStringView text)
        : m_text(text)
        , m_d(text.utf16())
        , m_n(text.size())
        , m_toolCallClose(text, toolCallClose)
        , m_toolCallOpen(text, toolCallOpen)
        , m_functionClose(text, functionClose)
        , m_functionOpen(text, functionOpen)
        , m_parameterClose(text, parameterClose)
        , m_mistralCalls(text, mistralCalls)
        , m_deepSeekCallEnd(text, deepSeekCallEnd)
        , m_deepSeekCallBegin(text, deepSeekCallBegin)
        , m_deepSeekCallsEnd(text, deepSeekCallsEnd)
    {
    }

    QList<PlacedToolCall> scan()
    {
        for (qsizetype i = 0; i < m_n;) {
            const char16_t c = m_d[i];
            qsizetype next = -1;
            // A marker right after a backtick is taken as quoted in prose and starts no call. Only
            // the one character before it is looked at, and i == 0 is tested first because nothing
            // precedes the text.
            if ((c == u'<' || c == u'[') && (i == 0 || m_d[i - 1] != u'`')) {
                if (startsAt(i, toolCallOpen))
                    next = toolCall(i);
                else if (startsAt(i, functionOpen))
                    next = function(i, m_n, false);
                else if (startsAt(i, mistralCalls))
                    next = mistral(i);
                else if (startsAt(i, deepSeekCallBegin))
                    next = deepSeek(i);
            }
            // Going on from the reader's answer keeps markers inside a call that was read from
            // starting calls of their own. An answer of -1 means the marker was no call, and the
            // walk then moves one character on, so it cannot stall.
            i = next > i ? next : i + 1;
        }
        return std::move(m_found);
    }

private:
    bool startsAt(qsizetype at, QStringView marker) const
    {
        // The bounds are tested first because sliced() requires a place within the text. A place
        // equal to the size is allowed and matches no marker. A caller's `limit` is not considered
        // here.
        return at >= 0 && at <= m_n && m_text.sliced(at).startsWith(marker);
    }

    qsizetype skipSpace(qsizetype at, qsizetype limit) const
    {
        while (at < limit && isSpace(m_d[at]))
            ++at;
        return at;
    }

    qsizetype nameEnd(qsizetype at, qsizetype limit) const
    {
        while (at < limit && isNameChar(m_d[at]))
            ++at;
        return at;
    }

    void add(qsizetype begin, qsizetype end, ParsedToolCall call)
    {
        m_found.append(PlacedToolCall{begin, end, std::move(call)});
    }

    // A problem takes a place in the results like a call, with empty arguments and, where none
    // could be read, an empty name.
    void addProblem(qsizetype begin, qsizetype end, const QString& name, const QString& problem)
    {
        add(begin, end, ParsedToolCall{name, {}, problem});
    }

    // The call of `name` whose arguments are the JSON object that starts the text from
    // `from` (white space aside) and closes before `limit`, placed from `at`: the place
    // after the object, or -1 when there is no such object.
    qsizetype leadingObjectCall(qsizetype at, const QString& name, qsizetype from, qsizetype limit)
    {
        const qsizetype open = skipSpace(from, limit);
        if (open >= limit || m_d[open] != u'{')
            return -1;
        const qsizetype objectEnd = jsonObjectEnd(m_text, open, limit);
        if (objectEnd < 0)
            return -1;
        // The braces were only matched so far, so the range must still parse. On failure nothing
        // has been added, which leaves the caller free to report the problem in its own words.
        const std::optional<QJsonObject> arguments = jsonObject(m_text.sliced(open, objectEnd + 1 - open));
        if (!arguments)
            return -1;
        add(at, objectEnd + 1, ParsedToolCall{name, *arguments});
        return objectEnd + 1;
    }

    // "<tool_call>" at `at`: a JSON or Python call object (or a list of them), or
    // function blocks. Unclosed, it runs to the next "<tool_call>" or the text's end.
    qsizetype toolCall(qsizetype at)
    {
        const qsizetype bodyStart = at + toolCallOpen.size();
        const qsizetype close = m_toolCallClose.from(bodyStart);
        const qsizetype nextOpen = m_toolCallOpen.from(bodyStart);
        // A missing marker is answered with the text's size, so close < m_n asks whether there is
        // one at all. The second test keeps a block from borrowing a later block's closing tag:
        // with openings at 0 and 40 and the only closing tag at 90, the first block is unclosed
        // and its limit is 40.
        const bool closed = close < m_n && close < nextOpen;
        const qsizetype limit = std::min(close, nextOpen);
        const qsizetype end = closed ? close + toolCallClose.size() : limit;
        const QStringView body = ToolExecutor::withoutEnclosingFence(m_text.sliced(bodyStart, limit - bodyStart));

        if (body.startsWith(functionOpen)) {
            // Turns the view back into a place in the text by pointer distance, which relies on
            // `body` still pointing into the buffer of m_text after its fence was taken off.
            const qsizetype bodyEnd = body.utf16() - m_d + body.size();
            const qsizetype found = m_found.size();
            for (qsizetype next = body.utf16() - m_d; startsAt(next, functionOpen);) {
                // Passing `closed` on lets the block's own closing tag also end a function that
                // lacks one.
                next = function(next, bodyEnd, closed);
                if (next < 0)
                    break;
                next = skipSpace(next, bodyEnd);
            }
            // Any entry added by function(), a problem included, settles the block. Only when the
            // first marker turned out to be no function is the body read as a call object instead.
            if (m_found.size() > found)
                return end;
        }
        if (body.isEmpty()) {
            addProblem(at, end, {},
                       closed ? QStringLiteral("the <tool_call> block is empty")
                              : QStringLiteral("the <tool_call> block is not closed"));
            return end;
        }

        std::optional<QJsonValue> value;
        qsizetype valueEnd = end;
        // Strict JSON comes first and covers a single object only; a list of calls goes to
        // PythonLiteral even when it is valid JSON.
        if (const std::optional<QJsonObject> object = jsonObject(body)) {
            value = *object;
        } else if (closed) {
            value = PythonLiteral::readWhole(body);
        } else {
            // Cut off before its closing tag: the call is the literal the body starts with.
            qsizetype read = 0;
            value = PythonLiteral::read(body, read);
            // The call then ends where its literal ends, not at the limit, so the walk still reads
            // the text behind it.
            valueEnd = body.utf16() - m_d + read;
        }
        QList<ParsedToolCall> calls;
        if (value && value->isObject()) {
            std::optional<ParsedToolCall> call = blockCall(value->toObject());
            if (!call) {
                addProblem(at, end, {}, QStringLiteral("the <tool_call> block names no tool"));
                return end;
            }
            calls.append(std::move(*call));
        } else if (value && value->isArray()) {
            for (const QJsonValue item : value->toArray()) {
                std::optional<ParsedToolCall> call = blockCall(item.toObject());
                if (!call) {
                    // A list counts as a whole or not at all: one item that blockCall() refuses
                    // drops the calls before it too, and the empty list is reported as a problem
                    // below.
                    calls.clear();
                    break;
                }
                calls.append(std::move(*call));
            }
        }
        if (calls.isEmpty()) {
            addProblem(at, end, sniffedName(body),
                       closed ? QStringLiteral("the <tool_call> block is not valid JSON")
                              : QStringLiteral("the <tool_call> block is not closed"));
            return end;
        }
        // The calls of one list all get the same begin and end, so places in the results can
        // repeat.
        for (ParsedToolCall& call : calls)
            add(at, valueEnd, std::move(call));
        return valueEnd;
    }

    // "<function=NAME>" at `at`, with its arguments as JSON or as parameter blocks, inside
    // text that ends at `limit`; `limitCloses` when that end is the closing tag of the
    // block around it. -1 when no name and ">" follow the marker.
    qsizetype function(qsizetype at, qsizetype limit, bool limitCloses)
    {
        const qsizetype nameStart = at + functionOpen.size();
        const qsizetype nameStop = nameEnd(nameStart, limit);
        // The limit is tested before the character is read, since a name may run right up to the
        // end of the text. Nothing is added here, so the marker stays ordinary text.
        if (nameStop == nameStart || nameStop >= limit || m_d[nameStop] != u'>')
            return -1;
        const QString name = m_text.sliced(nameStart, nameStop - nameStart).toString();
        const qsizetype bodyStart = nameStop + 1;
        const qsizetype first = skipSpace(bodyStart, limit);
        // The first thing after white space picks the form. A closing tag straight away also goes
        // to parameters(), which then adds a call without arguments.
        if (startsAt(first, parameterOpen) || startsAt(first, functionClose))
            return parameters(at, name, first, limit, limitCloses);
        return jsonArguments(at, name, bodyStart, limit, limitCloses);
    }

    qsizetype parameters(qsizetype at, const QString& name, qsizetype first, qsizetype limit, bool limitCloses)
    {
        // Collected here and added only at the function's end. A problem on the way drops the
        // parameters read so far, so a half-read call is not passed on as a complete one.
        QJsonObject arguments;
        for (qsizetype i = first;;) {
            i = skipSpace(i, limit);
            if (startsAt(i, functionClose) || (limitCloses && i >= limit)) {
                // When the surrounding block ends the function there is no closing tag to step
                // over: with `i` and `limit` both 50 the sum is 61, and the minimum brings it back
                // to 50.
                const qsizetype end = std::min(limit, i + functionClose.size());
                add(at, end, ParsedToolCall{name, arguments});
                return end;
            }
            if (!startsAt(i, parameterOpen)) {
                // Stray text costs the whole function, but a closing tag before the limit confines
                // the loss to this block, and the walk goes on behind it.
                const qsizetype close = m_functionClose.from(i);
                if (close < limit) {
                    addProblem(at, close + functionClose.size(), name,
                               QStringLiteral("the <function=%1> block holds text that is no parameter").arg(name));
                    return close + functionClose.size();
                }
                addProblem(at, limit, name, QStringLiteral("the <function=%1> block is not closed").arg(name));
                return limit;
            }
            const qsizetype keyStart = i + parameterOpen.size();
            qsizetype keyEnd = keyStart;
            // Stopping at an opening angle bracket or a line break keeps a tag without its ">"
            // from swallowing the next tag or line as part of the key.
            while (keyEnd < limit && m_d[keyEnd] != u'>' && m_d[keyEnd] != u'<' && m_d[keyEnd] != u'\n')
                ++keyEnd;
            const QString key = m_text.sliced(keyStart, keyEnd - keyStart).trimmed().toString();
            if (keyEnd >= limit || m_d[keyEnd] != u'>' || key.isEmpty()) {
                addProblem(at, keyEnd, name,
                           QStringLiteral("a <parameter=…> tag of %1 is not closed by \">\"").arg(name));
                return keyEnd;
            }
            const qsizetype valueStart = keyEnd + 1;
            // The value runs to the first closing tag, without nesting or escapes; other tags
            // inside it are plain text.
            const qsizetype valueEnd = m_parameterClose.from(valueStart);
            if (valueEnd >= limit) {
                addProblem(at, limit, name, QStringLiteral("the parameter %1 of %2 is not closed").arg(key, name));
                return limit;
            }
            // Values are stored as strings, so 5 arrives as "5". A repeated key keeps its last
            // value.
            arguments.insert(key, withoutOuterLineBreaks(m_text.sliced(valueStart, valueEnd - valueStart)).toString());
            i = valueEnd + parameterClose.size();
        }
    }

    // A parameter's value as written, but for the line break after its opening tag and
    // the one before its closing tag.
    static QStringView withoutOuterLineBreaks(QStringView value)
    {
        if (value.startsWith(u"\r\n"))
            value = value.sliced(2);
        else if (value.startsWith(u'\n'))
            value = value.sliced(1);
        // The two-character break must be tested first, because "\r\n" also ends with "\n" and
        // would leave its "\r" behind. One break at most goes from each end: "\n\nx\n" becomes
        // "\nx", so blank lines that belong to the value survive.
        if (value.endsWith(u"\r\n"))
            value.chop(2);
        else if (value.endsWith(u'\n'))
            value.chop(1);
        return value;
    }

    qsizetype jsonArguments(qsizetype at, const QString& name, qsizetype bodyStart, qsizetype limit, bool limitCloses)
    {
        // The next function marker bounds the body, so a block without a closing tag does not take
        // in the call after it.
        limit = std::min(limit, m_functionOpen.from(bodyStart));
        const qsizetype close = m_functionClose.from(bodyStart);
        // With `limitCloses` the limit serves as the end: for a limit of 60 and a closing tag at
        // 80, the body and the call both end at 60, and the later tag is left alone.
        if (close < limit || limitCloses) {
            const qsizetype bodyEnd = std::min(close, limit);
            const qsizetype end = close < limit ? close + functionClose.size() : limit;
            const QStringView body = ToolExecutor::withoutEnclosingFence(m_text.sliced(bodyStart, bodyEnd - bodyStart));
            if (body.isEmpty()) {
                add(at, end, ParsedToolCall{name, {}});
            } else if (const std::optional<QJsonObject> arguments = jsonObject(body)) {
                add(at, end, ParsedToolCall{name, *arguments});
            } else {
                addProblem(at, end, name, QStringLiteral("the arguments of %1 are not valid JSON").arg(name));
            }
            return end;
        }
        // Cut off before "</function>": the arguments are the object the body starts with.
        if (const qsizetype end = leadingObjectCall(at, name, bodyStart, limit); end >= 0)
            return end;
        addProblem(at, limit, name, QStringLiteral("the <function=%1> block is not closed").arg(name));
        return limit;
    }

    // "[TOOL_CALLS]" at `at` before a name: "NAME[ARGS]{…}" or "NAME[CALL_ID]id[ARGS]{…}",
    // the arguments running at most to the next "[TOOL_CALLS]".
    qsizetype mistral(qsizetype at)
    {
        const qsizetype afterMarker = at + mistralCalls.size();
        const qsizetype nameStart = skipSpace(afterMarker, m_n);
        const qsizetype nameStop = nameEnd(nameStart, m_n);
        if (nameStop == nameStart)
            return afterMarker; // a JSON list of calls, or prose
        const QString name = m_text.sliced(nameStart, nameStop - nameStart).toString();
        qsizetype i = nameStop;
        if (startsAt(i, mistralCallId)) {
            i += mistralCallId.size();
            while (i < m_n && QChar(m_d[i]).isLetterOrNumber())
                ++i;
        }
        if (!startsAt(i, mistralArgs)) {
            // Tells prose from a broken call. In "[TOOL_CALLS] is a marker" a space follows "is",
            // so nothing is reported; "[TOOL_CALLS]read" at the end of the text counts as a call
            // that was begun and is reported.
            if (i < m_n && m_d[i] != u'[')
                return afterMarker; // prose that names the marker
            addProblem(at, i, name, QStringLiteral("the [TOOL_CALLS] call of %1 has no [ARGS]").arg(name));
            return i;
        }
        const qsizetype argsStart = i + mistralArgs.size();
        const qsizetype limit = m_mistralCalls.from(argsStart);
        // This notation has no closing tag, so the matching brace decides where the call ends, and
        // whatever follows it is left to the walk.
        if (const qsizetype end = leadingObjectCall(at, name, argsStart, limit); end >= 0)
            return end;
        addProblem(at, limit, name, QStringLiteral("the arguments of %1 are not valid JSON").arg(name));
        return limit;
    }

    // DeepSeek's call block at `at`: "NAME<｜tool▁sep｜>ARGUMENTS", or the older
    // "function<｜tool▁sep｜>NAME" with the arguments on the lines after the name.
    // Unclosed, it runs to the next call block or the end of the list.
    qsizetype deepSeek(qsizetype at)
    {
        const qsizetype bodyStart = at + deepSeekCallBegin.size();
        const qsizetype close = m_deepSeekCallEnd.from(bodyStart);
        const qsizetype limit =
            std::min({close, m_deepSeekCallBegin.from(bodyStart), m_deepSeekCallsEnd.from(bodyStart)});
        // Both tests are needed: when none of the three markers follows, `close` and `limit` both
        // equal the text's size, and their being equal alone would pass for a closed block.
        const bool closed = close < m_n && close == limit;
        const qsizetype end = closed ? close + deepSeekCallEnd.size() : limit;
        const QStringView body = m_text.sliced(bodyStart, limit - bodyStart);
        const QString notClosed = QStringLiteral("the %1 block is not closed").arg(deepSeekCallBegin);

        const qsizetype separator = body.indexOf(deepSeekSeparator);
        if (separator < 0) {
            addProblem(at, end, {},
                       closed ? QStringLiteral("the %1 block has no %2").arg(deepSeekCallBegin, deepSeekSeparator)
                              : notClosed);
            return end;
        }
        QStringView name = body.first(separator).trimmed();
        QStringView arguments = body.sliced(separator + deepSeekSeparator.size());
        // A brace right after the separator means the newer form with a tool that is itself named
        // "function". Otherwise the name is the rest of that line, and without a line break the
        // call has no arguments.
        if (name == u"function" && !arguments.trimmed().startsWith(u'{')) {
            const qsizetype lineEnd = arguments.indexOf(u'\n');
            name = (lineEnd < 0 ? arguments : arguments.first(lineEnd)).trimmed();
            arguments = lineEnd < 0 ? QStringView() : arguments.sliced(lineEnd + 1);
        }
        if (name.isEmpty()) {
            addProblem(at, end, {}, QStringLiteral("the %1 block names no tool").arg(deepSeekCallBegin));
            return end;
        }
        arguments = ToolExecutor::withoutEnclosingFence(arguments);
        // A missing end marker is not a problem by itself: an unclosed block with empty or
        // readable arguments still gives a call, and `notClosed` is reported only when they do not
        // parse.
        if (arguments.isEmpty()) {
            add(at, end, ParsedToolCall{name.toString(), {}});
        } else if (const std::optional<QJsonObject> object = jsonObject(arguments)) {
            add(at, end, ParsedToolCall{name.toString(), *object});
        } else {
            addProblem(at, end, name.toString(),
                       closed ? QStringLiteral("the arguments of %1 are not valid JSON").arg(name) : notClosed);
        }
        return end;
    }

    QStringView m_text;
    const char16_t* m_d;
    qsizetype m_n;
    // One cached search for each marker, shared by all readers. Asking one for an earlier place is
    // still answered correctly, but costs a new search.
    NextMarker m_toolCallClose;
    NextMarker m_toolCallOpen;
    NextMarker m_functionClose;
    NextMarker m_functionOpen;
    NextMarker m_parameterClose;
    NextMarker m_mistralCalls;
    NextMarker m_deepSeekCallEnd;
    NextMarker m_deepSeekCallBegin;
    NextMarker m_deepSeekCallsEnd;
    QList<PlacedToolCall> m_found;
};

} // namespace

// Calls and problems come mixed, in the order of their begin. Names and arguments are copies, so
// the list may outlive `text`, though its places only have meaning with that text. An empty text
// gives an empty list.
QList<PlacedToolCall> find(QStringView text)
{
    return Scanner(text).scan();
}

} // namespace TaggedToolCalls
