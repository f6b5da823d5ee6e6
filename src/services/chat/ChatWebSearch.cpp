/*
 * Answers questions about current facts with text fetched from a weather service and a web search
 * page. runTool() checks the query and calls liveWebContext(), which tries the weather first when
 * the text asks for it and then, unless that settled the question, the search. Both go through
 * getWebPage() with the caller's cancel token, and their replies become plain text under one
 * heading. A failed request or unreadable reply gives an empty result instead of an error, so the
 * next source can be tried. needsWebSearch() is a separate test on the prompt alone and sends
 * nothing.
 */
#include "services/chat/ChatWebSearch.h"

#include "platform/HttpClient.h"
#include "platform/Text.h"
#include "services/ai/AIEndpoints.h"

#include <QJsonArray>
#include <algorithm>
#include <cctype>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace ChatWebSearch {

namespace {

using namespace std::chrono_literals;

// Applies to each request by itself. One liveWebContext() call can make three in a row: two
// spellings of the weather place, then the search.
constexpr auto kWebRequestTimeLimit = 12s;
constexpr int kWebSearchLimit = 5;
// Shortens only the progress line; the search itself gets the whole text.
constexpr qsizetype kThinkingQueryLength = 120;
// A results page is some tens of kilobytes; nothing past this is read.
constexpr qsizetype kWebMaxBody = 4 * 1024 * 1024;

const QString kLiveWebHeading = QStringLiteral(
    "LIVE WEB DATA (retrieved by DUZIVE \u2014 authoritative for this answer; use it directly; do NOT say you lack "
    "internet or tell the user to check another site):\n\n");

QRegularExpression unicodeWebPattern(const char* pattern)
{
    // The patterns were written for a Unicode-aware engine: \b, \s and case folding
    // must not stop at ASCII.
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

// Built once and matched against lower-cased text, so the patterns are written in lower case. The
// word boundaries keep "rain" from matching inside "training".
const QList<QRegularExpression>& liveFactPatterns()
{
    static const QList<QRegularExpression> patterns{
        unicodeWebPattern(R"(\b(weather|forecast|temperature|rain|snow|humidity|wind)\b)"),
        unicodeWebPattern(R"(\b(news|headline|latest|current|today|tonight|tomorrow|now|right now)\b)"),
        unicodeWebPattern(R"(\b(stock|price|market|crypto|bitcoin|ethereum|cost|how much)\b)"),
        unicodeWebPattern(R"(\b(score|standings|playoff|election|who won|when is|what time)\b)"),
        unicodeWebPattern(R"(\b(exchange rate|usd to|cad to)\b)"),
        unicodeWebPattern(R"(\b(sports?|nba|nhl|mlb|nfl|soccer|football|hockey)\b)"),
        unicodeWebPattern(R"(\b(what is|what's|who is|who's|when did|where is|where are|how many)\b)"),
        unicodeWebPattern(R"(\b(release date|population|capital of|president of|ceo of)\b)"),
    };
    return patterns;
}

// Tried in order, the stricter one first. "weather in Oslo" matches the first; "what's the weather
// like in Oslo?" has "like" before the preposition, so only the second matches and captures
// "Oslo". The capture ends at a character outside its set, such as "?".
const QList<QRegularExpression>& weatherLocationPatterns()
{
    static const QList<QRegularExpression> patterns{
        unicodeWebPattern(R"((?i)(?:weather|forecast|temperature)\s+(?:in|for|at)\s+([a-z0-9][a-z0-9\s,\-]{1,60}))"),
        unicodeWebPattern(R"((?i)(?:what(?:'s| is) the )?(?:weather|forecast|temperature)(?:\s+like)?(?:\s+in|\s+for|\s+at)?\s+([a-z0-9][a-z0-9\s,\-]{1,60}))"),
    };
    return patterns;
}

// Compared with lower-cased text. The space before "uk" keeps the letters inside a word, as in
// "milwaukee", from counting as the country.
const QStringList& countryWords()
{
    static const QStringList words{QStringLiteral("canada"), QStringLiteral("usa"), QStringLiteral(" united states"),
                                   QStringLiteral(" uk"), QStringLiteral(" australia")};
    return words;
}

// Narrows the half-open range from start to end from both sides. Text made up only of these
// characters makes the two meet and gives an empty string.
QString trimWebCharacters(const QString& text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Only the ends are cut, so the comma inside " Oslo, Norway?" stays and the result is "Oslo,
// Norway".
QString trimLocation(const QString& text)
{
    return trimWebCharacters(text, u" ?.,!");
}

// UTF-8 text, or none when the bytes are not UTF-8.
std::optional<QString> decodeWebUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() does its conversion when the result becomes a QString, so hasError() tells
    // something only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Percent-decoding that fails, as the platform's does, on a "%" without two hex digits
// or on bytes that are not UTF-8.
std::optional<QString> percentDecodedWebText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '%')
            continue;
        // fromPercentEncoding() reports no errors, so the escapes are checked beforehand: "%41"
        // passes, while "100%" and "%4" give nothing. The cast to uchar is needed because
        // isxdigit() is undefined for negative values, which bytes above 127 can be.
        if (i + 2 >= bytes.size() || !isxdigit(uchar(bytes.at(i + 1))) || !isxdigit(uchar(bytes.at(i + 2))))
            return std::nullopt;
    }
    return decodeWebUtf8(QByteArray::fromPercentEncoding(bytes));
}

HttpClient::Response getWebPage(const QString& url, const CancelToken* cancel)
{
    HttpClient::Request request;
    request.url = url;
    request.headers.append({QByteArrayLiteral("User-Agent"), userAgent()});
    request.timeout = kWebRequestTimeLimit;
    request.cancel = cancel;
    return HttpClient::send(request);
}

// Statuses 300 to 399 pass as well, and their body must then get through the caller's parsing. A
// body over the limit rejects the whole response; it is not cut short.
bool isUsableWebResponse(const HttpClient::Response& response)
{
    return response.error == HttpClient::TransportError::None && response.status >= 200 && response.status <= 399
        && response.body.size() <= kWebMaxBody;
}

// Callers add their own "/" after the base, so one left at the end would be doubled in the URL.
QString webBaseWithoutSlash(const QString& base)
{
    QString text = base.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The first element's "value" of an array of {"value": ...} objects, as a string.
std::optional<QString> firstWeatherValue(const QJsonObject& object, const QString& key)
{
    // A missing key, a value of another type or an empty array turns into an empty or undefined
    // value at each step, so the chain needs no checks between. A present but empty string still
    // counts as found.
    const QJsonValue value = object.value(key).toArray().first().toObject().value(QStringLiteral("value"));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QString weatherStringOr(const QJsonObject& object, const QString& key, const QString& fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// Missing data does not make this fail: absent readings show as "?", and an absent area name is
// replaced by the place asked for.
QString weatherText(const QJsonObject& reply, const QString& location, const QString& host)
{
    const QJsonObject current = reply.value(QStringLiteral("current_condition")).toArray().first().toObject();
    const QJsonObject area = reply.value(QStringLiteral("nearest_area")).toArray().first().toObject();
    const QString areaName = firstWeatherValue(area, QStringLiteral("areaName")).value_or(location);
    const QString region = firstWeatherValue(area, QStringLiteral("region")).value_or(QString());
    const QString country = firstWeatherValue(area, QStringLiteral("country")).value_or(QString());
    const QString description = firstWeatherValue(current, QStringLiteral("weatherDesc")).value_or(QString());
    const QString unknown = QStringLiteral("?");

    // Empty parts are left out so that no stray comma appears: "Toronto", "" and "Canada" give
    // "Toronto, Canada". If all three are empty, the place asked for stands in.
    QStringList placeParts;
    for (const QString& part : {areaName, region, country}) {
        if (!part.isEmpty())
            placeParts << part;
    }
    const QString place = placeParts.isEmpty() ? location : placeParts.join(QStringLiteral(", "));
    return QStringLiteral("Current weather for ") + place + QStringLiteral(": ") + description + QStringLiteral(", ")
        + weatherStringOr(current, QStringLiteral("temp_C"), unknown) + QStringLiteral("\u00b0C (")
        + weatherStringOr(current, QStringLiteral("temp_F"), unknown) + QStringLiteral("\u00b0F), humidity ")
        + weatherStringOr(current, QStringLiteral("humidity"), unknown) + QStringLiteral("%, wind ")
        + weatherStringOr(current, QStringLiteral("windspeedKmph"), unknown) + QStringLiteral(" km/h (live via ") + host
        + QStringLiteral(", queried as '") + location + QStringLiteral("').");
}

} // namespace

QByteArray userAgent()
{
    return QByteArrayLiteral("DUZIVE/3.9 (Macintosh; Intel Mac OS X 10_15_7) ") + AIClient::publicChatHost().toUtf8()
        + QByteArrayLiteral(" web search");
}

bool needsWebSearch(const QString& prompt)
{
    const QString trimmed = Text::trimmed(prompt);
    if (Text::length(trimmed) < 4)
        return false;
    const QString lower = trimmed.toLower();
    for (const QRegularExpression& pattern : liveFactPatterns()) {
        if (pattern.match(lower).hasMatch())
            return true;
    }
    // Without a matching pattern, a question needs at least three words: "Can pigs fly?" counts,
    // "Pigs fly?" does not. Repeated spaces add no words.
    return trimmed.endsWith(QLatin1Char('?')) && trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > 2;
}

LiveContext liveWebContext(const QString& prompt, const CancelToken* cancel)
{
    const QString q = Text::trimmed(prompt);
    LiveContext result;
    QStringList sections;

    const std::optional<QString> location = extractWeatherLocation(q);
    bool done = false;
    // The word "weather" is enough to ask the weather service even when no place was recognised;
    // the whole question then serves as the place.
    if (location || q.toLower().contains(QStringLiteral("weather"))) {
        result.thinking << QStringLiteral("Checking current weather for ") + location.value_or(QStringLiteral("requested location"))
                + QStringLiteral("\u2026");
        if (const std::optional<QString> weather = fetchWeather(location.value_or(q), cancel)) {
            sections << QStringLiteral("Live weather data:\n") + *weather;
            // Weather ends the work only when a place was recognised. For a guess from the whole
            // question the search still runs, and the context can then hold both sections.
            done = location.has_value();
        }
    }
    if (!done) {
        result.thinking << QStringLiteral("Searching the web: ") + Text::prefix(q, kThinkingQueryLength) + QStringLiteral("\u2026");
        const QList<Hit> hits = duckDuckGoSearch(q, kWebSearchLimit, cancel);
        // The note about missing snippets is added only when there is no weather section either.
        // With it the context holds at least one section on every path.
        if (!hits.isEmpty())
            sections << formatHits(q, hits);
        else if (sections.isEmpty())
            sections << QStringLiteral("Web search for \u201c") + q + QStringLiteral("\u201d did not return usable snippets.");
    }
    result.context = kLiveWebHeading + sections.join(QStringLiteral("\n\n"));
    return result;
}

// Only an empty query is a failure. A search that found nothing is still a success whose text says
// so, with the progress lines placed before the context.
ToolResult runTool(const QString& query, const CancelToken* cancel)
{
    const QString q = Text::trimmed(query);
    if (q.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: web_search requires a non-empty query."));
    const LiveContext live = liveWebContext(q, cancel);
    return ToolResult::success(live.thinking.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + live.context);
}

// An invalid URL, a failed request and a page that is not UTF-8 all give an empty list, which the
// caller cannot tell from a search without results.
QList<Hit> duckDuckGoSearch(const QString& query, int limit, const CancelToken* cancel)
{
    // Every character with a meaning in a query ("&", "=", "+", "#") is encoded, so the
    // whole text arrives as the one parameter q.
    const QString url = webBaseWithoutSlash(searchBaseURL.value()) + QStringLiteral("/html/?q=")
        + QString::fromLatin1(QUrl::toPercentEncoding(query));
    if (!QUrl(url, QUrl::StrictMode).isValid())
        return {};
    const HttpClient::Response response = getWebPage(url, cancel);
    if (!isUsableWebResponse(response))
        return {};
    const std::optional<QString> html = decodeWebUtf8(response.body);
    if (!html)
        return {};
    return parseDuckDuckGoHTML(*html, limit);
}

QList<Hit> parseDuckDuckGoHTML(const QString& html, int limit)
{
    // The page is scanned once from left to right: each result's link and title are
    // matched where a result link starts, and its snippet is the next snippet after it,
    // as a lazy "anything" between them would find, without rescanning the page.
    static const QString linkMarker = QStringLiteral("class=\"result__a\"");
    static const QString snippetMarker = QStringLiteral("class=\"result__snippet\"");
    static const QRegularExpression linkAndTitle(QStringLiteral(R"re(class="result__a"[^>]*href="([^"]+)"[^>]*>([^<]+)</a>)re"));
    static const QRegularExpression snippetText(QStringLiteral(R"re(class="result__snippet"[^>]*>([^<]+))re"));
    // A match must start exactly at the marker found. Unanchored, a malformed link would match
    // some later one and the results between would be lost.
    const auto anchored = QRegularExpression::AnchorAtOffsetMatchOption;

    QList<Hit> hits;
    qsizetype position = 0;
    while (hits.size() < limit) {
        const qsizetype link = html.indexOf(linkMarker, position);
        if (link < 0)
            break;
        const QRegularExpressionMatch head = linkAndTitle.match(html, link, QRegularExpression::NormalMatch, anchored);
        if (!head.hasMatch()) {
            // One step past the start of this marker is enough for indexOf() to find the next one;
            // without it the loop would stay on the same link.
            position = link + 1;
            continue;
        }
        QRegularExpressionMatch snippet;
        for (qsizetype at = html.indexOf(snippetMarker, head.capturedEnd()); at >= 0;
             at = html.indexOf(snippetMarker, at + 1)) {
            snippet = snippetText.match(html, at, QRegularExpression::NormalMatch, anchored);
            if (snippet.hasMatch())
                break;
        }
        // No snippet after this link means none after any later link either.
        if (!snippet.hasMatch())
            break;
        // Moved on before the title check below, so that the "continue" for a blank title cannot
        // meet the same link again.
        position = snippet.capturedEnd();

        QString url = head.captured(1);
        // A link that carries its target in the "uddg" parameter is replaced by that target:
        // "x?uddg=a%2Fb&rut=1" gives "a/b". Other links stay as they are.
        const qsizetype uddg = url.indexOf(QStringLiteral("uddg="));
        if (uddg >= 0) {
            QString target = url.mid(uddg + 5);
            // Cut before decoding, because an encoded "%26" in the target becomes "&" and would
            // otherwise end it too early. A target that cannot be decoded is kept in its encoded
            // form.
            const qsizetype amp = target.indexOf(QLatin1Char('&'));
            if (amp >= 0)
                target.truncate(amp);
            url = percentDecodedWebText(target).value_or(target);
        }
        const QString title = Text::trimmed(head.captured(2));
        if (title.isEmpty())
            continue;
        hits.append(Hit{title, snippet.captured(1), url});
    }
    return hits;
}

QString formatHits(const QString& query, const QList<Hit>& hits)
{
    QStringList lines{QStringLiteral("Web search results for: ") + query, QString()};
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const Hit& hit = hits[i];
        lines << QString::number(i + 1) + QStringLiteral(". ") + hit.title;
        if (!hit.snippet.isEmpty())
            lines << QStringLiteral("   ") + hit.snippet;
        if (!hit.url.isEmpty())
            lines << QStringLiteral("   Source: ") + hit.url;
        // The blank line separates the hits; the one after the last hit is removed by the final
        // trim.
        lines << QString();
    }
    return Text::trimmed(lines.join(QLatin1Char('\n')));
}

std::optional<QString> extractWeatherLocation(const QString& text)
{
    for (const QRegularExpression& pattern : weatherLocationPatterns()) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            continue;
        const QString location = trimLocation(match.captured(1));
        // A capture that shrinks to a single character, as "a, " does, is no place, and the next
        // pattern gets its turn.
        if (Text::length(location) >= 2)
            return location;
    }
    return std::nullopt;
}

QString normalizeWeatherLocation(const QString& location)
{
    const QString trimmed = trimLocation(location);
    if (trimmed.isEmpty())
        return trimmed;
    QString result = trimmed;
    result.replace(QLatin1Char(' '), QLatin1Char('+'));
    // The country is looked for in the text before its spaces became "+", since " uk" could not be
    // found afterwards. "London UK" gives "London+UK", "Paris, France" gives "Paris,+France"
    // because of its comma, and "Toronto" gives "Toronto,Canada".
    const QString lower = trimmed.toLower();
    const bool hasCountry = trimmed.contains(QLatin1Char(','))
        || std::any_of(countryWords().cbegin(), countryWords().cend(),
                       [&](const QString& word) { return lower.contains(word); });
    return hasCountry ? result : result + QStringLiteral(",Canada");
}

std::optional<QString> fetchWeather(const QString& location, const CancelToken* cancel)
{
    const QString place = Text::trimmed(location);
    if (place.isEmpty())
        return std::nullopt;
    QStringList candidates{normalizeWeatherLocation(place)};
    QString plain = place;
    plain.replace(QLatin1Char(' '), QLatin1Char('+'));
    // The place as typed is the second try: "Toronto,Canada" is followed by "Toronto". When both
    // spellings are equal, as for "Paris, France", the same request is not sent twice.
    if (plain != candidates.first())
        candidates << plain;

    const QString base = webBaseWithoutSlash(weatherBaseURL.value());
    const QString host = QUrl(base).host();
    for (const QString& candidate : candidates) {
        // The user's words go into the path: everything but the "+" and "," that the
        // service reads is encoded, so no "/", "?" or "#" can change the request.
        const QString url = base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(candidate, "+,"))
            + QStringLiteral("?format=j1");
        // A place of punctuation only, such as "?", normalises to nothing; that candidate is
        // skipped, as it would make a request that names no place.
        if (candidate.isEmpty() || !QUrl(url, QUrl::StrictMode).isValid())
            continue;
        const HttpClient::Response response = getWebPage(url, cancel);
        if (!isUsableWebResponse(response))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        // A reply that is not JSON leaves a null document, which is no object either, so the next
        // spelling is tried.
        if (!document.isObject())
            continue;
        // The first readable reply wins. The text gets the place as it was asked for, not the
        // spelling used in the URL.
        return weatherText(document.object(), place, host);
    }
    return std::nullopt;
}

} // namespace ChatWebSearch
