/*
 * Loads the stored game templates and rewrites free text for the place it lands in, with each form
 * a pure function of its input.
 */
#include "services/games/GameTemplateText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

// Resources of a static library are registered by hand; outside any namespace, as the
// registration macro requires.
static void registerGameTemplateResources()
{
    Q_INIT_RESOURCE(GameTemplates);
}

namespace GameTemplateText {

namespace {

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

QString read(const QString& resource, const AppTemplateText::Values& values)
{
    // Templates may be read from several threads: call_once registers the resources a single time
    // and makes the other callers wait until that is done.
    static std::once_flag registered;
    std::call_once(registered, registerGameTemplateResources);
    return AppTemplateText::read(QStringLiteral("games/") + resource, values);
}

QString codeString(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\\': escaped += QLatin1String("\\\\"); break;
        case u'"': escaped += QLatin1String("\\\""); break;
        case u'\n': escaped += QLatin1String("\\n"); break;
        case u'\t': escaped += QLatin1String("\\t"); break;
        default:
            if (c < 0x20 || c == 0x7f || isLineBreak(c))
                escaped += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            else
                escaped += ch;
        }
    }
    return escaped;
}

QString htmlText(const QString& text)
{
    // The apostrophe is replaced last, or the ampersand of its entity would be escaped again.
    QString escaped = text.toHtmlEscaped();
    return escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString commentLine(const QString& text)
{
    QString line = text;
    // Replacement is one for one, so a CR LF pair becomes two spaces.
    for (QChar& ch : line) {
        if (isLineBreak(ch.unicode()))
            ch = QLatin1Char(' ');
    }
    return line;
}

QString blockComment(const QString& text)
{
    return commentLine(text).replace(QLatin1String("*/"), QLatin1String("* /"));
}

QString jsonString(const QString& text)
{
    // The text is wrapped in an array, as a document's top level is an array or object; dropping
    // the first and last byte removes the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace GameTemplateText
