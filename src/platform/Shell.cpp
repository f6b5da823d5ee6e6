/*
 * Wraps text as one single-quoted shell word and turns such a word back into plain text, in one
 * pass from left to right.
 */
#include "platform/Shell.h"

namespace Shell {

QString quote(const QString& value)
{
    QString inner = value;
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'. An empty
    // value still yields '', which remains a word.
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString unquote(const QString& word)
{
    QString value;
    value.reserve(word.size());
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        if (c == u'\'') {
            const qsizetype end = word.indexOf(u'\'', i + 1);
            // An unclosed quote runs to the end of the word.
            const qsizetype stop = end < 0 ? word.size() : end;
            value += QStringView(word).sliced(i + 1, stop - i - 1);
            i = stop;
        } else if (c == u'"') {
            for (++i; i < word.size() && word.at(i) != u'"'; ++i) {
                // Inside double quotes a backslash escapes only these.
                if (word.at(i) == u'\\' && i + 1 < word.size() && QStringView(u"\"\\$`").contains(word.at(i + 1)))
                    ++i;
                value += word.at(i);
            }
        } else if (c == u'\\' && i + 1 < word.size()) {
            value += word.at(++i);
        } else {
            value += c;
        }
    }
    return value;
}

} // namespace Shell
