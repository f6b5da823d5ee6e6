/*
 * Reads property-list text by recursive descent, one method for each kind of value, all sharing
 * one position in the text. value() looks at the next character and hands over to dictionary(),
 * array(), data() or string(), and the first two call value() again for what they hold. The first
 * error is kept and moves the position to the end of the text, so loops and callers up the stack
 * run out by themselves. parse() builds a new reader for each text, so no state passes between
 * calls.
 */
#include "services/xcode/OpenStepPlist.h"

#include <QVariantHash>
#include <QVariantList>

namespace OpenStepPlist {

namespace {

// Characters a bare string may hold.
bool isBare(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'+' || c == u'/' || c == u':' || c == u'.'
        || c == u'-';
}

// Holds a view and not a copy, so the text must outlive the reader. Strings in the result are
// copied out and do not depend on it.
class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    Parsed document()
    {
        Parsed parsed;
        // The outermost value may be of any kind, a lone string included. Empty text is an error,
        // since value() finds nothing to read.
        parsed.value = value(0);
        if (m_error.isEmpty()) {
            skipSpace();
            if (m_at < m_text.size())
                fail(QStringLiteral("text after the end of the list"));
        }
        if (!m_error.isEmpty()) {
            // Drops what was read before the error, so a caller never gets half a list.
            parsed.value = QVariant();
            parsed.error = m_error;
        }
        return parsed;
    }

private:
    bool failed() const { return !m_error.isEmpty(); }

    void fail(const QString& what)
    {
        // Later failures are mostly results of the first one, so only the first keeps its message
        // and line.
        if (failed())
            return;
        m_error = QStringLiteral("line %1: %2").arg(m_line).arg(what);
        m_at = m_text.size();
    }

    // Needs a position inside the text. Code that may step over a line break goes through here to
    // keep the line number right; a plain ++m_at is enough where the character is already known.
    void advance()
    {
        if (m_text.at(m_at) == u'\n')
            ++m_line;
        ++m_at;
    }

    void skipSpace()
    {
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c.isSpace()) {
                advance();
            } else if (c == u'/' && m_at + 1 < m_text.size() && m_text.at(m_at + 1) == u'/') {
                // Stops on the line break without taking it, so the outer loop counts it as white
                // space.
                while (m_at < m_text.size() && m_text.at(m_at) != u'\n')
                    advance();
            } else if (c == u'/' && m_at + 1 < m_text.size() && m_text.at(m_at + 1) == u'*') {
                m_at += 2;
                while (m_at < m_text.size() && !(m_text.at(m_at) == u'*' && m_at + 1 < m_text.size()
                                                 && m_text.at(m_at + 1) == u'/'))
                    advance();
                if (m_at >= m_text.size())
                    return fail(QStringLiteral("a comment that never ends"));
                m_at += 2;
            } else {
                return;
            }
        }
    }

    // The next character after white space and comments; none at the end.
    std::optional<QChar> peek()
    {
        skipSpace();
        return m_at < m_text.size() ? std::optional<QChar>(m_text.at(m_at)) : std::nullopt;
    }

    bool expect(QChar wanted)
    {
        // At the end of the text next is empty and so differs from any wanted character, which
        // leads to the second message.
        const std::optional<QChar> next = peek();
        if (next != wanted) {
            fail(next ? QStringLiteral("'%1' where '%2' belongs").arg(*next).arg(wanted)
                      : QStringLiteral("the end where '%1' belongs").arg(wanted));
            return false;
        }
        ++m_at;
        return true;
    }

    QVariant value(int depth)
    {
        const std::optional<QChar> next = peek();
        // peek() also gives nothing after an unfinished comment, and that error must not be taken
        // for a plain end of text.
        if (failed())
            return {};
        if (!next) {
            fail(QStringLiteral("the text ends where a value belongs"));
            return {};
        }
        // The outermost value has depth 0, so 64 brackets may be open at once: the 64th is met at
        // depth 63 and passes, the 65th at depth 64 and is refused. This bounds the recursion and
        // with it the stack.
        if ((*next == u'{' || *next == u'(') && depth >= kDeepestNesting) {
            fail(QStringLiteral("nested deeper than %1 levels").arg(kDeepestNesting));
            return {};
        }
        if (*next == u'{')
            return dictionary(depth + 1);
        if (*next == u'(')
            return array(depth + 1);
        if (*next == u'<')
            return data();
        return string();
    }

    QVariant dictionary(int depth)
    {
        ++m_at; // '{'
        QVariantHash entries;
        while (!failed()) {
            const std::optional<QChar> next = peek();
            if (next == u'}') {
                ++m_at;
                return entries;
            }
            // A key is read as a string, bare or quoted, so a bracket in its place is an error.
            const QString key = string().toString();
            if (failed() || !expect(u'='))
                break;
            QVariant entry = value(depth);
            // The semicolon is required after the last entry too.
            if (failed() || !expect(u';'))
                break;
            // A repeated key replaces the earlier value, and the hash does not keep the order of
            // the text.
            entries.insert(key, std::move(entry));
        }
        return {};
    }

    QVariant array(int depth)
    {
        ++m_at; // '('
        QVariantList items;
        while (!failed()) {
            if (peek() == u')') {
                ++m_at;
                return items;
            }
            items.append(value(depth));
            if (failed())
                break;
            // After a comma the loop starts again and may meet the closing bracket at once, so "(
            // a, b, )" gives two items. In "( a b )" the second item is refused for want of a
            // comma.
            const std::optional<QChar> next = peek();
            if (next == u',')
                ++m_at;
            else if (next != u')')
                fail(QStringLiteral("an array item not followed by ',' or ')'"));
        }
        return {};
    }

    QVariant data()
    {
        ++m_at; // '<'
        QString hex;
        while (m_at < m_text.size() && m_text.at(m_at) != u'>') {
            const QChar c = m_text.at(m_at);
            // White space inside the data is dropped and the rest kept as written, so "<0a 1F>"
            // becomes the text "0a1F".
            if (!c.isSpace())
                hex.append(c);
            advance();
        }
        if (m_at >= m_text.size()) {
            fail(QStringLiteral("data that never ends"));
            return {};
        }
        ++m_at;
        return hex;
    }

    QVariant string()
    {
        const std::optional<QChar> next = peek();
        if (failed())
            return {};
        if (next == u'"')
            return quoted();
        // Comments are skipped only before the string starts. Slashes inside it are ordinary
        // characters, so "a//b" is read whole.
        const qsizetype start = m_at;
        while (m_at < m_text.size() && isBare(m_text.at(m_at)))
            ++m_at;
        // No bare character at all is an error, so an empty string has to be written as two
        // quotes.
        if (m_at == start) {
            fail(next ? QStringLiteral("'%1' where a string belongs").arg(*next)
                      : QStringLiteral("the text ends where a string belongs"));
            return {};
        }
        return m_text.mid(start, m_at - start).toString();
    }

    QVariant quoted()
    {
        ++m_at; // '"'
        QString out;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c == u'"') {
                ++m_at;
                return out;
            }
            if (c != u'\\') {
                out.append(c);
                advance();
                continue;
            }
            // A backslash as the last character has nothing to escape and ends in the error for an
            // unfinished string.
            if (++m_at >= m_text.size())
                break;
            const QChar escaped = m_text.at(m_at);
            ++m_at;
            switch (escaped.unicode()) {
            case 'n': out.append(u'\n'); break;
            case 't': out.append(u'\t'); break;
            case 'r': out.append(u'\r'); break;
            case 'U': {
                // Four hexadecimal digits.
                bool ok = false;
                const uint code = m_text.mid(m_at, 4).toUInt(&ok, 16);
                // Near the end of the text mid() gives fewer than four characters, which could
                // still convert, so the length is checked as well.
                if (!ok || m_at + 4 > m_text.size()) {
                    fail(QStringLiteral("a \\U escape without four hexadecimal digits"));
                    return {};
                }
                // Each escape adds one UTF-16 unit, "\U00e9" giving é. A character beyond the
                // first 65536 takes two escapes in a row, whose halves join in the string.
                out.append(QChar(char16_t(code)));
                m_at += 4;
                break;
            }
            // Covers the escaped quote and backslash; any other escaped character stands for
            // itself.
            default: out.append(escaped); break;
            }
        }
        fail(QStringLiteral("a quoted string that never ends"));
        return {};
    }

    QStringView m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    QString m_error;
};

} // namespace

Parsed parse(QStringView text)
{
    return Reader(text).document();
}

} // namespace OpenStepPlist
