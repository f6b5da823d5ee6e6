/*
 * Copies a text character by character into the form one target format reads back as plain text.
 * The functions for XML, NSIS and Inno Setup first pass it through withoutControls, while json
 * keeps control characters because its format can spell them. Each works on raw text and must be
 * applied once: a second pass would escape the escapes.
 */
#include "services/distribution/WindowsPortEscaping.h"

namespace WindowsPortEscaping {

namespace {

bool isControl(QChar c)
{
    // This Unicode category covers U+0000 to U+001F and U+007F to U+009F, so tabs go as well as
    // line breaks.
    return c.category() == QChar::Other_Control;
}

} // namespace

QString withoutControls(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isControl(c))
            kept += c;
    }
    return kept;
}

QString xml(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : withoutControls(text)) {
        // Each source character is looked at once, so the ampersand of an added "&lt;" isn't
        // escaped again.
        switch (c.unicode()) {
        case '&': escaped += QLatin1String("&amp;"); break;
        case '<': escaped += QLatin1String("&lt;"); break;
        case '>': escaped += QLatin1String("&gt;"); break;
        case '"': escaped += QLatin1String("&quot;"); break;
        case '\'': escaped += QLatin1String("&apos;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString nsis(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : withoutControls(text)) {
        // NSIS uses the dollar for variables and escapes: a"b$c becomes a$\"b$$c.
        if (c == QLatin1Char('"'))
            escaped += QLatin1String("$\\\"");
        else if (c == QLatin1Char('$'))
            escaped += QLatin1String("$$");
        else
            escaped += c;
    }
    return escaped;
}

QString inno(const QString& text)
{
    QString kept = withoutControls(text);
    kept.remove(QLatin1Char('"'));
    return kept;
}

QString json(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': escaped += QLatin1String("\\\""); break;
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

} // namespace WindowsPortEscaping
