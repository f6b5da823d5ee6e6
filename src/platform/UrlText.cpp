/*
 * Joins a base URL and a path as plain text and uses a strict parse only to decide whether the
 * result is acceptable.
 */
#include "platform/UrlText.h"

#include <QUrl>

namespace UrlText {

QString trimSlashes(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // A text of slashes alone ends with start equal to end, so the result is empty.
    while (start < end && text.at(start) == u'/')
        ++start;
    while (end > start && text.at(end - 1) == u'/')
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> httpEndpoint(const QString& baseURL, const QString& path)
{
    const QString text = trimSlashes(baseURL) + path;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // The joined text itself is returned, so the parser's normalising does not change its
    // spelling.
    return text;
}

} // namespace UrlText
