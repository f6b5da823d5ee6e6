/*
 * Turns one query into a short list of hits by asking an HTML search page and, if that yields
 * nothing, an encyclopedia's JSON interface. search() drives both requests and hands each body to
 * its parser, while source() binds the two base addresses into the callable that the research pass
 * uses. Failures are not reported apart from one another: a transport error, undecodable text, a
 * bot check and a cancelled request all end as an empty list or a move to the next step. The
 * functions share no changing state; the static patterns are compiled once and then only read.
 */
#include "services/chat/ResearchWebSearch.h"

#include "platform/HttpClient.h"
#include "platform/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

using ResearchEngine::SearchHit;

// The limit on what parseResultPage returns. The encyclopedia request asks for the same number
// through the literal srlimit=4, which does not follow this constant.
constexpr qsizetype kWebSearchHitsPerPage = 4;
constexpr std::chrono::seconds kWebSearchPageTimeout{12};
// Together with the page's 12 seconds, one query can wait about 72 seconds when both requests run
// to their limits.
constexpr std::chrono::seconds kWebSearchApiTimeout{60};

// What a URL query may carry unencoded, as the platform's query set has it.
QString webSearchQueryEncoded(const QString& text)
{
    // The encoder works on the UTF-8 bytes and yields plain ASCII, so reading it as Latin-1 loses
    // nothing. A space becomes %20.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$&'()*+,;=:@/?"));
}

std::optional<QString> webSearchUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts lazily, so the text must be a QString here: that forces the decoding
    // before hasError() is asked. Bytes past the limit are dropped.
    const QString text = decoder(bytes.left(ResearchWebSearch::kMaxPageBytes));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// None for a malformed escape or bytes that are no UTF-8 once decoded.
std::optional<QString> webSearchPercentDecoded(const QString& text)
{
    // Matches a percent sign without two hex digits after it: "100%" and "%2" match, "%2F" does
    // not. The check comes first because fromPercentEncoding reports no error of its own.
    static const QRegularExpression malformed(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (text.contains(malformed))
        return std::nullopt;
    return webSearchUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

// Takes the real target out of a redirect link; a link without the marker is returned as it is.
QString webSearchUnwrapped(const QString& link)
{
    const qsizetype at = link.indexOf(QLatin1String("uddg="));
    if (at < 0)
        return link;
    QString target = link.mid(at + 5);
    // Cut before decoding, so an escaped ampersand inside the target survives: "uddg=a%26b&c=1"
    // becomes "a%26b" and then "a&b".
    const qsizetype amp = target.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        target.truncate(amp);
    // A target that does not decode is kept in its raw form, so the hit is not lost.
    return webSearchPercentDecoded(target).value_or(target);
}

QString webSearchWithoutTags(QString text)
{
    // Removes the tags and keeps the text between them: "a <b>c</b>" becomes "a c". Character
    // entities stay as they are.
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    return text.remove(tag);
}

} // namespace

namespace ResearchWebSearch {

QList<SearchHit> parseResultPage(const QString& page, const QString& query)
{
    // Needs the class before the href within the tag, and a title of plain text: a link with
    // markup inside its title does not match.
    static const QRegularExpression anchor(
        QStringLiteral("class=\"result__a\"[^>]*href=\"([^\"]+)\"[^>]*>([^<]+)</a>"));
    // Snippets carry highlight tags (<b>…</b>); they are taken whole and stripped below.
    static const QRegularExpression snippet(
        QStringLiteral("(?s)class=\"result__snippet\"[^>]*>(.*?)</(?:a|span|div)>"));
    static const QRegularExpression redirect(QStringLiteral("uddg=([^&\"]+)"));

    // Holds offsets into the page; end to nextStart is the stretch where this link's snippet is
    // looked for.
    struct Link {
        QString url;
        QString title;
        qsizetype end = 0;
        qsizetype nextStart = 0;
    };
    QList<Link> links;
    for (auto it = anchor.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Each new link closes the stretch of the one before it; the last link keeps the page's
        // size as its end.
        if (!links.isEmpty())
            links.last().nextStart = match.capturedStart();
        links.append(Link{webSearchUnwrapped(match.captured(1)), Text::trimmed(match.captured(2)),
                          match.capturedEnd(), page.size()});
    }

    // A result's snippet lies between its link and the next result, so each stretch of
    // the page is read once.
    QList<SearchHit> hits;
    for (const Link& link : links) {
        // With links at 100–180 and 500–560 in a page of 900, the stretches searched are 180–500
        // and 560–900, so no link can take the next one's snippet. The view avoids copying the
        // page.
        const QRegularExpressionMatch found
            = snippet.match(QStringView(page).mid(link.end, link.nextStart - link.end));
        if (!found.hasMatch())
            continue;
        hits.append(SearchHit{query, link.title, webSearchWithoutTags(found.captured(1)), link.url});
    }
    // Links without snippets count only when no link at all had one; the two kinds are not mixed.
    if (hits.isEmpty()) {
        for (const Link& link : links)
            hits.append(SearchHit{query, link.title, QString(), link.url});
    }
    if (hits.isEmpty()) {
        QStringList seen;
        for (auto it = redirect.globalMatch(page); it.hasNext();) {
            const QString raw = it.next().captured(1);
            const QString target = webSearchPercentDecoded(raw).value_or(raw);
            if (target.isEmpty() || seen.contains(target))
                continue;
            seen.append(target);
            // The last part of the path serves as the title: "/a/b.html" gives "b.html", and a
            // path ending in a slash gives an empty title.
            const QString title = QUrl(target).fileName();
            hits.append(SearchHit{query, title, QString(), target});
            // Stopping here also keeps the list of seen targets at four at most, so the search
            // through it stays cheap.
            if (hits.size() >= kWebSearchHitsPerPage)
                break;
        }
    }
    return hits.mid(0, kWebSearchHitsPerPage);
}

QList<SearchHit> parseEncyclopediaAnswer(const QByteArray& json, const QString& query, const QString& encyclopediaBase)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Needs no error checks: broken JSON gives a null document, and each missing or mistyped step
    // reads as an empty object or array, so the loop has nothing to visit.
    const QJsonValue results = document.object().value(QStringLiteral("query")).toObject().value(QStringLiteral("search"));
    QList<SearchHit> hits;
    for (const QJsonValue& value : results.toArray()) {
        const QJsonObject entry = value.toObject();
        if (!entry.value(QStringLiteral("title")).isString())
            continue;
        const QString title = entry.value(QStringLiteral("title")).toString();
        QString article = title;
        // Article addresses use underscores for spaces: "Guitar tuner" becomes
        // "/wiki/Guitar_tuner".
        article.replace(QLatin1Char(' '), QLatin1Char('_'));
        hits.append(SearchHit{query, title, webSearchWithoutTags(entry.value(QStringLiteral("snippet")).toString()),
                              encyclopediaBase + QStringLiteral("/wiki/") + article});
    }
    return hits;
}

QList<SearchHit> search(const QString& query, const CancelToken& cancel, const QString& htmlSearchBase,
                        const QString& encyclopediaBase)
{
    const QString encoded = webSearchQueryEncoded(query);

    HttpClient::Request page;
    page.url = htmlSearchBase + QStringLiteral("/html/?q=") + encoded;
    page.headers = {{"User-Agent", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) DUZIVE/3.9"},
                    {"Accept", "text/html,application/xhtml+xml"}};
    page.timeout = kWebSearchPageTimeout;
    page.cancel = &cancel;
    const HttpClient::Response answer = HttpClient::send(page);
    if (answer.error == HttpClient::TransportError::None && answer.status >= 200 && answer.status < 400) {
        const std::optional<QString> text = webSearchUtf8(answer.body);
        // Checked by wording, since such a page can arrive with a successful status and would
        // otherwise be parsed as results.
        const bool challenged = text
            && (text->contains(QLatin1String("anomaly-modal")) || text->contains(QLatin1String("bots use DuckDuckGo")));
        if (text && !challenged) {
            const QList<SearchHit> hits = parseResultPage(*text, query);
            if (!hits.isEmpty())
                return hits;
        }
    }
    // Keeps a cancelled search from starting its second request.
    if (cancel.isCancelled())
        return {};

    HttpClient::Request api;
    api.url = encyclopediaBase + QStringLiteral("/w/api.php?action=query&list=search&srsearch=") + encoded
        + QStringLiteral("&format=json&srlimit=4");
    api.timeout = kWebSearchApiTimeout;
    api.cancel = &cancel;
    const HttpClient::Response found = HttpClient::send(api);
    // An oversized answer is refused whole, because JSON cut at the limit would not parse. The
    // status is not examined; an error body without the expected keys gives no hits.
    if (found.error != HttpClient::TransportError::None || found.body.size() > kMaxPageBytes)
        return {};
    return parseEncyclopediaAnswer(found.body, query, encyclopediaBase);
}

ResearchEngine::SearchSource source(const QString& htmlSearchBase, const QString& encyclopediaBase)
{
    // The bases are captured by value because the callable outlives this call; the query and token
    // are borrowed for one search only.
    return [htmlSearchBase, encyclopediaBase](const QString& query, const CancelToken& cancel) {
        return search(query, cancel, htmlSearchBase, encyclopediaBase);
    };
}

} // namespace ResearchWebSearch
