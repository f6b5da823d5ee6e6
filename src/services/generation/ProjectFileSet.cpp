/*
 * Turns template texts and free text into the contents of generated files. Markers are replaced
 * one after another over the whole text, so a later marker is also replaced inside an earlier
 * value.
 */
#include "services/generation/ProjectFileSet.h"

QString fillTemplate(const char* utf8Template, std::initializer_list<std::pair<const char*, QString>> values)
{
    QString text = QString::fromUtf8(utf8Template);
    for (const auto& [marker, value] : values)
        text.replace(QLatin1String(marker), value);
    return text;
}

QString escapedForDoubleQuotes(const QString& text)
{
    QString escaped = text;
    // Backslashes go first: done later, this step would also double the ones added before quotes
    // and line feeds.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n")).remove(QLatin1Char('\r'));
}

QString doubleQuoted(const QString& text)
{
    return QLatin1Char('"') + escapedForDoubleQuotes(text) + QLatin1Char('"');
}
