#pragma once

#include "services/tools/ToolResult.h"

#include "platform/Setting.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class CancelToken;

// Live facts for chat answers without any account or key: a web search through the
// DuckDuckGo HTML results page and the current weather through a public weather
// service's JSON form. Decides from a prompt's wording whether live facts are needed and
// turns what it fetched into the LIVE WEB DATA block for the model's context. Nothing
// here fails: every network or parsing problem gives less content. The fetching
// functions block their thread (worker threads only); their requests go out one after
// the other, each with a 12-second limit.
namespace ChatWebSearch {

// Where the requests go; settings so that a proxy, a mirror or a test server can stand in.
inline const Setting<QString> searchBaseURL{"chat.webSearchBaseURL", QStringLiteral("https://html.duckduckgo.com")};
inline const Setting<QString> weatherBaseURL{"chat.weatherBaseURL", QStringLiteral("https://wttr.in")};

struct Hit {
    QString title;
    QString snippet;
    QString url;
    bool operator==(const Hit& other) const = default;
};

struct LiveContext {
    QString context;     // always begins with the LIVE WEB DATA heading
    QStringList thinking; // one or two progress lines, in the order the steps started
};

bool needsWebSearch(const QString& prompt);
LiveContext liveWebContext(const QString& prompt, const CancelToken* cancel = nullptr);
// The "web_search" tool's answer.
ToolResult runTool(const QString& query, const CancelToken* cancel = nullptr);

// The parts, for the tests and the engine.
QList<Hit> duckDuckGoSearch(const QString& query, int limit, const CancelToken* cancel = nullptr);
QList<Hit> parseDuckDuckGoHTML(const QString& html, int limit);
QString formatHits(const QString& query, const QList<Hit>& hits);
std::optional<QString> extractWeatherLocation(const QString& text);
QString normalizeWeatherLocation(const QString& location);
std::optional<QString> fetchWeather(const QString& location, const CancelToken* cancel = nullptr);
// The User-Agent every request of this kind sends.
QByteArray userAgent();

} // namespace ChatWebSearch
