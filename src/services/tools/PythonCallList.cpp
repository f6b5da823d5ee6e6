#include "services/tools/PythonCallList.h"

#include "services/tools/PythonLiteral.h"

#include <algorithm>
#include <iterator>

namespace PythonCallList {

using ToolExecutor::ParsedToolCall;
using ToolExecutor::PlacedToolCall;

namespace {

constexpr QStringView pythonTag = u"<|python_tag|>";
// Llama's end-of-turn, end-of-message (after a tool call) and end-of-text tokens, which
// a server that passes the chat template's special tokens through leaves after the list.
constexpr QStringView endTokens[] = {u"<|eot_id|>", u"<|eom_id|>", u"<|end_of_text|>"};

// Where `text` ends once white space and end tokens from `at` are passed; the size of
// `text` when nothing else follows.
qsizetype pastEndTokens(QStringView text, qsizetype at)
{
    for (qsizetype i = PythonLiteral::skipSpace(text, at);; i = PythonLiteral::skipSpace(text, i)) {
        const auto token = std::find_if(std::begin(endTokens), std::end(endTokens),
                                        [&](QStringView end) { return text.sliced(i).startsWith(end); });
        if (token == std::end(endTokens))
            return i;
        i += token->size();
    }
}

// One call: NAME(key=value, ...), from `at`; `at` moves past it.
std::optional<ParsedToolCall> readCall(QStringView text, qsizetype& at)
{
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = PythonLiteral::skipSpace(text, at);
    const qsizetype nameStart = i;
    // A dotted name is a method of a module or object; tool names have no other form.
    for (;;) {
        const qsizetype end = PythonLiteral::identifierEnd(text, i);
        if (end == i)
            return std::nullopt;
        i = end;
        if (i + 1 < n && d[i] == u'.')
            ++i;
        else
            break;
    }
    ParsedToolCall call{text.sliced(nameStart, i - nameStart).toString(), {}};
    i = PythonLiteral::skipSpace(text, i);
    if (i >= n || d[i] != u'(')
        return std::nullopt;
    i = PythonLiteral::skipSpace(text, i + 1);
    while (i < n && d[i] != u')') {
        const qsizetype keyEnd = PythonLiteral::identifierEnd(text, i);
        if (keyEnd == i)
            return std::nullopt; // a positional argument
        const QString key = text.sliced(i, keyEnd - i).toString();
        i = PythonLiteral::skipSpace(text, keyEnd);
        if (i >= n || d[i] != u'=' || (i + 1 < n && d[i + 1] == u'='))
            return std::nullopt;
        ++i;
        const std::optional<QJsonValue> value = PythonLiteral::read(text, i);
        if (!value)
            return std::nullopt;
        call.arguments.insert(key, *value);
        i = PythonLiteral::skipSpace(text, i);
        if (i < n && d[i] == u',')
            i = PythonLiteral::skipSpace(text, i + 1);
        else if (i >= n || d[i] != u')')
            return std::nullopt;
    }
    if (i >= n)
        return std::nullopt;
    at = i + 1;
    return call;
}

// The calls when the whole of `text` is one list of calls.
QList<ParsedToolCall> readList(QStringView text)
{
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = PythonLiteral::skipSpace(text, 0);
    if (i >= n || d[i] != u'[')
        return {};
    ++i;
    QList<ParsedToolCall> calls;
    for (;;) {
        i = PythonLiteral::skipSpace(text, i);
        if (i < n && d[i] == u']' && !calls.isEmpty())
            break;
        std::optional<ParsedToolCall> call = readCall(text, i);
        if (!call)
            return {};
        calls.append(std::move(*call));
        i = PythonLiteral::skipSpace(text, i);
        if (i < n && d[i] == u',')
            ++i;
        else if (i >= n || d[i] != u']')
            return {};
    }
    if (pastEndTokens(text, i + 1) != n)
        return {};
    return calls;
}

QStringView withoutPythonTag(QStringView text)
{
    text = text.trimmed();
    return text.startsWith(pythonTag) ? text.sliced(pythonTag.size()).trimmed() : text;
}

bool isFenceLine(QStringView line)
{
    return line.trimmed().startsWith(u"```");
}

class Finder {
public:
    explicit Finder(QStringView text)
        : m_text(text)
    {
    }

    QList<PlacedToolCall> find()
    {
        if (take(ToolExecutor::withoutEnclosingFence(withoutPythonTag(m_text))))
            return std::move(m_found);
        // Lines outside code blocks one by one, and each code block whole.
        qsizetype blockStart = -1;
        for (qsizetype lineStart = 0; lineStart <= m_text.size();) {
            qsizetype lineEnd = m_text.indexOf(u'\n', lineStart);
            if (lineEnd < 0)
                lineEnd = m_text.size();
            const QStringView line = m_text.sliced(lineStart, lineEnd - lineStart);
            if (isFenceLine(line)) {
                if (blockStart < 0) {
                    blockStart = lineEnd + 1;
                } else {
                    take(m_text.sliced(std::min(blockStart, lineStart), lineStart - std::min(blockStart, lineStart)));
                    blockStart = -1;
                }
            } else if (blockStart < 0) {
                take(withoutPythonTag(line));
            }
            lineStart = lineEnd + 1;
        }
        return std::move(m_found);
    }

private:
    // The calls of `candidate`, a piece of the text, when it is one list of calls.
    bool take(QStringView candidate)
    {
        const QList<ParsedToolCall> calls = readList(candidate);
        if (calls.isEmpty())
            return false;
        const qsizetype begin = candidate.utf16() - m_text.utf16();
        for (const ParsedToolCall& call : calls)
            m_found.append(PlacedToolCall{begin, begin + candidate.size(), call});
        return true;
    }

    QStringView m_text;
    QList<PlacedToolCall> m_found;
};

} // namespace

QList<PlacedToolCall> find(QStringView text)
{
    return Finder(text).find();
}

} // namespace PythonCallList
