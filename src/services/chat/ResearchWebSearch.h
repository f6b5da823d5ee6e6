#pragma once

#include "services/chat/ResearchEngine.h"

#include <QByteArray>
#include <QString>

// The research pass's search on the web: a public HTML search page first, a public
// encyclopedia's search API when the page gives nothing (an error, a bot check, no
// recognisable results). Installed at start-up as the research source; tests point it
// at a loopback server.
namespace ResearchWebSearch {

inline constexpr char kHtmlSearchBase[] = "https://html.duckduckgo.com";
inline constexpr char kEncyclopediaBase[] = "https://en.wikipedia.org";
// A result page or API answer is read up to this many bytes.
inline constexpr qsizetype kMaxPageBytes = 2 * 1024 * 1024;

// One query: the page's hits, else the encyclopedia's, else none (the pass then uses its
// built-in hits). Blocking, bounded by the requests' time limits and `cancel`.
QList<ResearchEngine::SearchHit> search(const QString& query, const CancelToken& cancel,
                                        const QString& htmlSearchBase = QLatin1String(kHtmlSearchBase),
                                        const QString& encyclopediaBase = QLatin1String(kEncyclopediaBase));
// The source that asks these two bases.
ResearchEngine::SearchSource source(const QString& htmlSearchBase = QLatin1String(kHtmlSearchBase),
                                    const QString& encyclopediaBase = QLatin1String(kEncyclopediaBase));

// At most four hits of a result page: results with their snippets, else bare result
// links, else the targets of redirect links. Linear in the page's length.
QList<ResearchEngine::SearchHit> parseResultPage(const QString& page, const QString& query);
// The hits of an encyclopedia search answer; none for anything but the expected JSON.
QList<ResearchEngine::SearchHit> parseEncyclopediaAnswer(const QByteArray& json, const QString& query,
                                                         const QString& encyclopediaBase);

} // namespace ResearchWebSearch
