#include "services/tools/PythonLiteral.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace PythonLiteral {

namespace {

// Deeper than any arguments a model writes, shallow enough for any thread's stack.
constexpr int maxDepth = 100;

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isIdentifierChar(char16_t c)
{
    return isAsciiLetter(c) || isDigit(c) || c == u'_';
}

int hexDigit(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

class Reader {
public:
    Reader(QStringView text, qsizetype at)
        : m_d(text.utf16())
        , m_n(text.size())
        , m_at(at)
    {
    }

    qsizetype position() const { return m_at; }

    std::optional<QJsonValue> value(int depth)
    {
        m_at = skipSpace(QStringView(m_d, m_n), m_at);
        if (m_at >= m_n || depth > maxDepth)
            return std::nullopt;
        const char16_t c = m_d[m_at];
        switch (c) {
        case u'{':
            return dict(depth + 1);
        case u'[':
            return sequence(u']', depth + 1);
        case u'(':
            return tuple(depth + 1);
        case u'"':
        case u'\'':
            return text();
        default:
            break;
        }
        if (isDigit(c) || c == u'-' || c == u'+' || c == u'.')
            return number();
        const qsizetype end = identifierEnd(QStringView(m_d, m_n), m_at);
        if (end == m_at)
            return std::nullopt;
        const QStringView word(m_d + m_at, end - m_at);
        // A string prefix ("r", "u" and their capitals) directly before its quote.
        if (end < m_n && (m_d[end] == u'\'' || m_d[end] == u'"') && word.size() <= 2
            && (word.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("u"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("ur"), Qt::CaseInsensitive) == 0)) {
            const bool raw = word.contains(u'r') || word.contains(u'R');
            m_at = end;
            return text(raw);
        }
        std::optional<QJsonValue> constant;
        if (word == QLatin1String("True") || word == QLatin1String("true"))
            constant = QJsonValue(true);
        else if (word == QLatin1String("False") || word == QLatin1String("false"))
            constant = QJsonValue(false);
        else if (word == QLatin1String("None") || word == QLatin1String("null"))
            constant = QJsonValue(QJsonValue::Null);
        if (constant)
            m_at = end;
        return constant;
    }

private:
    bool take(char16_t c)
    {
        m_at = skipSpace(QStringView(m_d, m_n), m_at);
        if (m_at < m_n && m_d[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    std::optional<QJsonValue> dict(int depth)
    {
        ++m_at; // "{"
        QJsonObject object;
        while (!take(u'}')) {
            const std::optional<QJsonValue> key = value(depth);
            if (!key || !key->isString() || !take(u':'))
                return std::nullopt;
            const std::optional<QJsonValue> item = value(depth);
            if (!item)
                return std::nullopt;
            object.insert(key->toString(), *item); // a repeated key keeps its last value, as in Python
            if (!take(u',')) {
                if (!take(u'}'))
                    return std::nullopt;
                break;
            }
        }
        return object;
    }

    // The items up to `close`, a comma after each but the last, one after the last allowed.
    std::optional<QJsonArray> items(char16_t close, int depth, bool& sawComma)
    {
        QJsonArray array;
        sawComma = false;
        while (!take(close)) {
            const std::optional<QJsonValue> item = value(depth);
            if (!item)
                return std::nullopt;
            array.append(*item);
            if (!take(u',')) {
                if (!take(close))
                    return std::nullopt;
                break;
            }
            sawComma = true;
        }
        return array;
    }

    std::optional<QJsonValue> sequence(char16_t close, int depth)
    {
        ++m_at;
        bool sawComma = false;
        const std::optional<QJsonArray> array = items(close, depth, sawComma);
        if (!array)
            return std::nullopt;
        return *array;
    }

    // "(x)" is x in parentheses; "()", "(x,)" and "(x, y)" are tuples.
    std::optional<QJsonValue> tuple(int depth)
    {
        ++m_at;
        bool sawComma = false;
        const std::optional<QJsonArray> array = items(u')', depth, sawComma);
        if (!array)
            return std::nullopt;
        if (array->size() == 1 && !sawComma)
            return array->first();
        return *array;
    }

    std::optional<QJsonValue> text(bool raw = false)
    {
        const char16_t quote = m_d[m_at];
        const bool triple = m_at + 2 < m_n && m_d[m_at + 1] == quote && m_d[m_at + 2] == quote;
        qsizetype i = m_at + (triple ? 3 : 1);
        QString result;
        for (;;) {
            qsizetype run = i;
            while (run < m_n && m_d[run] != quote && m_d[run] != u'\\' && (triple || m_d[run] != u'\n'))
                ++run;
            result.append(QStringView(m_d + i, run - i));
            i = run;
            if (i >= m_n || m_d[i] == u'\n')
                return std::nullopt; // unterminated, or a line break in a one-line text
            if (m_d[i] == quote) {
                if (!triple) {
                    ++i;
                    break;
                }
                if (i + 2 < m_n && m_d[i + 1] == quote && m_d[i + 2] == quote) {
                    i += 3;
                    break;
                }
                result.append(quote);
                ++i;
                continue;
            }
            // A backslash.
            if (i + 1 >= m_n)
                return std::nullopt;
            if (raw) {
                // A raw text keeps the backslash and the character after it, a quote too.
                result.append(QStringView(m_d + i, 2));
                i += 2;
                continue;
            }
            i = escape(i, result);
        }
        m_at = i;
        return QJsonValue(result);
    }

    // The escape at the backslash `at`, appended to `out`; the position after it.
    qsizetype escape(qsizetype at, QString& out) const
    {
        const char16_t c = m_d[at + 1];
        if (c == u'\n')
            return at + 2; // a line continued
        // Each one-letter escape and what it stands for, in pairs.
        static constexpr QStringView simple = u"\\\\''\"\"n\nt\tr\ra\ab\bf\fv\v";
        for (qsizetype k = 0; k < simple.size(); k += 2) {
            if (simple[k] == c) {
                out.append(simple[k + 1]);
                return at + 2;
            }
        }
        if (c == u'x')
            return codePoint(at, 2, out);
        if (c == u'u')
            return codePoint(at, 4, out);
        if (c == u'U')
            return codePoint(at, 8, out);
        if (c >= u'0' && c <= u'7') {
            char32_t value = 0;
            qsizetype i = at + 1;
            for (; i < m_n && i < at + 4 && m_d[i] >= u'0' && m_d[i] <= u'7'; ++i)
                value = value * 8 + (m_d[i] - u'0');
            appendCodePoint(value, out);
            return i;
        }
        // Python keeps an unknown escape as written.
        out.append(QStringView(m_d + at, 2));
        return at + 2;
    }

    // "\x", "\u" or "\U" with exactly `digits` hex digits; malformed ones are kept as written.
    qsizetype codePoint(qsizetype at, int digits, QString& out) const
    {
        char32_t value = 0;
        const qsizetype first = at + 2;
        for (qsizetype i = first; i < first + digits; ++i) {
            const int digit = i < m_n ? hexDigit(m_d[i]) : -1;
            if (digit < 0) {
                out.append(QStringView(m_d + at, 2));
                return at + 2;
            }
            value = value * 16 + char32_t(digit);
        }
        appendCodePoint(value, out);
        return first + digits;
    }

    static void appendCodePoint(char32_t value, QString& out)
    {
        if (value > 0x10FFFF)
            out.append(QChar::ReplacementCharacter);
        else
            out.append(QString::fromUcs4(&value, 1));
    }

    // Python's number forms, "_" between digits included; an integer that fits 64 bits
    // stays an integer.
    std::optional<QJsonValue> number()
    {
        qsizetype i = m_at;
        bool negative = false;
        if (m_d[i] == u'-' || m_d[i] == u'+') {
            negative = m_d[i] == u'-';
            ++i;
        }
        QString digits;
        bool isFloat = false;
        bool sawDigit = false;
        bool sawExponent = false;
        for (; i < m_n; ++i) {
            const char16_t c = m_d[i];
            if (isDigit(c)) {
                digits.append(QChar(c));
                sawDigit = true;
            } else if (c == u'_' && sawDigit && i + 1 < m_n && isDigit(m_d[i + 1])) {
                continue;
            } else if (c == u'.' && !isFloat) {
                digits.append(u'.');
                isFloat = true;
            } else if ((c == u'e' || c == u'E') && sawDigit && !sawExponent) {
                digits.append(u'e');
                isFloat = true;
                sawExponent = true;
                if (i + 1 < m_n && (m_d[i + 1] == u'-' || m_d[i + 1] == u'+'))
                    digits.append(QChar(m_d[++i]));
            } else {
                break;
            }
        }
        if (!sawDigit || (i < m_n && isIdentifierChar(m_d[i])))
            return std::nullopt;
        if (!isFloat) {
            bool ok = false;
            const qint64 magnitude = digits.toLongLong(&ok);
            if (ok) {
                m_at = i;
                return QJsonValue(negative ? -magnitude : magnitude);
            }
        }
        bool ok = false;
        const double value = digits.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        m_at = i;
        return QJsonValue(negative ? -value : value);
    }

    const char16_t* m_d;
    qsizetype m_n;
    qsizetype m_at;
};

} // namespace

qsizetype skipSpace(QStringView text, qsizetype at)
{
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    while (at < n) {
        const char16_t c = d[at];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            ++at;
        } else if (c == u'#') {
            while (at < n && d[at] != u'\n')
                ++at;
        } else {
            break;
        }
    }
    return at;
}

qsizetype identifierEnd(QStringView text, qsizetype at)
{
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    if (at >= n || !(isAsciiLetter(d[at]) || d[at] == u'_'))
        return at;
    qsizetype end = at + 1;
    while (end < n && isIdentifierChar(d[end]))
        ++end;
    return end;
}

std::optional<QJsonValue> read(QStringView text, qsizetype& at)
{
    Reader reader(text, at);
    std::optional<QJsonValue> value = reader.value(0);
    if (value)
        at = reader.position();
    return value;
}

std::optional<QJsonValue> readWhole(QStringView text)
{
    qsizetype at = 0;
    std::optional<QJsonValue> value = read(text, at);
    if (!value || skipSpace(text, at) != text.size())
        return std::nullopt;
    return value;
}

} // namespace PythonLiteral
