/*
 * Exercises live web lookup from the pure text helpers up to the chat tool that calls them. The
 * fixture points the search and weather base URLs at two local HTTP servers that answer 404 until
 * a test installs a reply, and the servers' request logs show what was sent and in which order.
 * The prompt, parsing and formatting tests need no reply. The fetch tests cover a single service,
 * the liveWebContext tests check how weather and search are combined, and the last test goes
 * through the tool registry, which has to be filled before a tool is run.
 */
#include "services/chat/ChatWebSearch.h"

#include "services/chat/ChatToolHandlers.h"
#include "services/tools/ToolDispatcher.h"
#include "services/tools/ToolRegistry.h"
#include "support/FakeHttpServer.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using ChatWebSearch::Hit;

// Builds one result block in the markup the parser expects. The arguments go in unescaped, so a
// caller writes HTML entities itself. The snippet link has its own href of "x", which means a
// hit's URL can only come from the title link.
QByteArray result(const char* href, const char* title, const char* snippet)
{
    return QByteArray(R"(<div class="result"><h2><a rel="nofollow" class="result__a" href=")") + href + R"(">)" + title
        + R"(</a></h2><a class="result__snippet" href="x">)" + snippet + "</a></div>\n";
}

// The place named here differs from the places the tests ask for. That shows which part of the
// report comes from the reply ("Paris, Ontario, Canada") and which from the request ("queried as
// 'New York'").
const QByteArray kWeatherReply = R"({
  "current_condition": [{"temp_C": "18", "temp_F": "64", "humidity": "55", "windspeedKmph": "11",
                         "weatherDesc": [{"value": "Partly cloudy"}]}],
  "nearest_area": [{"areaName": [{"value": "Paris"}], "region": [{"value": "Ontario"}],
                    "country": [{"value": "Canada"}]}]
})";

class ChatWebSearchTest : public TestHomeFixture {
protected:
    // The servers are members, so they are already constructed when this body asks for their
    // addresses.
    ChatWebSearchTest()
    {
        // The search base ends in a slash and the weather base does not. The paths expected
        // further down, such as /html/ and /New+York, depend on this difference.
        ChatWebSearch::searchBaseURL.set(search.baseUrl() + QStringLiteral("/"));
        ChatWebSearch::weatherBaseURL.set(weather.baseUrl());
        // Nothing answers unless a test says so.
        search.setHandler([](const auto&) { return FakeHttpServer::Reply{404, {}, "no", "text/plain"}; });
        weather.setHandler([](const auto&) { return FakeHttpServer::Reply{404, {}, "no", "text/plain"}; });
    }

    // The page is captured by value because the handler runs later, when the caller's temporary is
    // gone.
    void searchAnswers(const QByteArray& page)
    {
        search.setHandler([page](const auto&) { return FakeHttpServer::Reply{200, {}, page, "text/html"}; });
    }

    // Lists paths in the order of the request log, so a comparison also checks which candidate was
    // tried first.
    QStringList weatherPaths() const
    {
        QStringList paths;
        for (const auto& request : weather.requests())
            paths << request.path;
        return paths;
    }

    FakeHttpServer search;
    FakeHttpServer weather;
};

TEST_F(ChatWebSearchTest, DecidesWhichPromptsNeedLiveFacts)
{
    // The rows come in near pairs. A question mark is not enough for "two words?" but is for the
    // four words of "is this one ok?", while five words without one ("tell me whether it works")
    // do not trigger a search. Keywords match in any case and as whole words: "sports" counts,
    // "sportscar" does not.
    const std::pair<const char*, bool> cases[] = {
        {"ok?", false},
        {"what is the capital", true},
        {"is this one ok?", true},
        {"fix the build please", false},
        {"read the latest documentation for Qt", true},
        {"WEATHER please", true},
        {"tell me whether it works", false},
        {"two words?", false},
        {"sportscar design", false},
        {"sports", true},
    };
    for (const auto& [prompt, expected] : cases)
        EXPECT_EQ(ChatWebSearch::needsWebSearch(QString::fromUtf8(prompt)), expected) << prompt;
}

TEST_F(ChatWebSearchTest, WeatherLocationsAndTheirCandidates)
{
    struct Case {
        const char* prompt;
        std::optional<QString> location;
        const char* normalized;
    };
    // Extraction drops the closing question mark but keeps trailing words such as "tomorrow".
    // Normalizing turns spaces into plus signs and adds ",Canada" to a bare name, so "New York"
    // becomes "New+York,Canada". "Sydney, Australia" and "boston usa tomorrow" get no such suffix.
    const Case cases[] = {
        {"weather in Paris", QStringLiteral("Paris"), "Paris,Canada"},
        {"weather in Sydney, Australia", QStringLiteral("Sydney, Australia"), "Sydney,+Australia"},
        {"What's the weather like in New York?", QStringLiteral("New York"), "New+York,Canada"},
        {"forecast for boston usa tomorrow", QStringLiteral("boston usa tomorrow"), "boston+usa+tomorrow"},
        {"weather", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto location = ChatWebSearch::extractWeatherLocation(QString::fromUtf8(c.prompt));
        EXPECT_EQ(location, c.location) << c.prompt;
        // The bare "weather" row has no location to dereference, so its normalized column is never
        // read.
        if (location) {
            EXPECT_EQ(ChatWebSearch::normalizeWeatherLocation(*location), QString::fromUtf8(c.normalized));
        }
    }
}

TEST_F(ChatWebSearchTest, WeatherTriesBothCandidatesAndReportsTheFirstThatAnswers)
{
    // Only the bare name gets an answer. The ",Canada" candidate still meets the fixture's 404,
    // which forces the second attempt.
    weather.setReply(QStringLiteral("GET"), QStringLiteral("/New+York"), FakeHttpServer::json(kWeatherReply));
    const auto text = ChatWebSearch::fetchWeather(QStringLiteral("  New York "));
    ASSERT_TRUE(text);
    // The blanks around the argument are gone in "queried as", and the host shown is the one from
    // the configured base URL.
    EXPECT_EQ(*text, QStringLiteral("Current weather for Paris, Ontario, Canada: Partly cloudy, 18\u00b0C (64\u00b0F), "
                                    "humidity 55%, wind 11 km/h (live via 127.0.0.1, queried as 'New York')."));
    EXPECT_EQ(weatherPaths(), (QStringList{QStringLiteral("/New+York,Canada"), QStringLiteral("/New+York")}));
    // Only the two ends of the agent string are checked, so the middle may change without breaking
    // this test.
    const QByteArray agent = weather.requests().first().header("User-Agent");
    EXPECT_TRUE(agent.startsWith("DUZIVE/3.9 (Macintosh; Intel Mac OS X 10_15_7) ")) << agent.constData();
    EXPECT_TRUE(agent.endsWith(" web search"));
    EXPECT_EQ(weather.requests().first().queryValue(QStringLiteral("format")), QStringLiteral("j1"));

    // One candidate only when both would be the same; nothing when neither answers.
    weather.clearRequests();
    EXPECT_EQ(ChatWebSearch::fetchWeather(QStringLiteral("Sydney, Australia")), std::nullopt);
    // The log keeps growing across fetches. Without clearing it, the two New York paths would
    // still be in this list.
    EXPECT_EQ(weatherPaths(), QStringList{QStringLiteral("/Sydney,+Australia")});
}

// The characters ? and # must be escaped on the wire. Sent raw, the ? would start the query early
// and the # would cut off the rest, ",Canada" included. Here both arrive as part of the path, and
// format remains the only query item.
TEST_F(ChatWebSearchTest, WeatherLocationCannotReshapeTheRequest)
{
    ChatWebSearch::fetchWeather(QStringLiteral("a/b?format=x#y"));
    // Stops the test here if nothing arrived, since first() needs a non-empty list.
    ASSERT_FALSE(weather.requests().isEmpty());
    EXPECT_EQ(weather.requests().first().path, QStringLiteral("/a/b?format=x#y,Canada"));
    EXPECT_EQ(weather.requests().first().query.size(), 1);
}

TEST_F(ChatWebSearchTest, MissingWeatherFieldsFallBack)
{
    // An empty object still counts as an answer. The place falls back to the requested name,
    // numbers become "?", and the missing description leaves nothing before the comma. A top-level
    // array, tried next, is no answer at all.
    weather.setHandler([](const auto&) { return FakeHttpServer::json("{}"); });
    EXPECT_EQ(ChatWebSearch::fetchWeather(QStringLiteral("Oslo")),
              QStringLiteral("Current weather for Oslo: , ?\u00b0C (?\u00b0F), humidity ?%, wind ? km/h (live via "
                             "127.0.0.1, queried as 'Oslo')."));
    weather.setHandler([](const auto&) { return FakeHttpServer::json("[1, 2]"); });
    EXPECT_EQ(ChatWebSearch::fetchWeather(QStringLiteral("Oslo")), std::nullopt);
}

TEST_F(ChatWebSearchTest, ParsesResultsInPageOrderUpToTheLimit)
{
    QByteArray page = "<html><body>\n";
    // A redirect link carries its real target percent-encoded in uddg, and the hit should hold
    // that target without the rut parameter. The title is trimmed, but its &amp; stays undecoded.
    page += result("//duckduckgo.com/l/?uddg=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1&rut=abc", "  First &amp; best\n", "Snippet one");
    page += result("https://plain.example/", "   ", "blank title is skipped");
    // The uddg value ends at the &, so only "%zz" is taken from this link.
    page += result("https://two.example/?uddg=%zz&x", "Second", "Snippet two");
    // Together with the two usable hits above, these six make eight, more than the limit of five.
    for (int i = 3; i <= 8; ++i)
        page += result(QByteArray("https://example.org/") + QByteArray::number(i), "Title " + QByteArray::number(i), "S");
    page += "</body></html>";

    const QList<Hit> hits = ChatWebSearch::parseDuckDuckGoHTML(QString::fromUtf8(page), 5);
    ASSERT_EQ(hits.size(), 5);
    EXPECT_EQ(hits[0], (Hit{QStringLiteral("First &amp; best"), QStringLiteral("Snippet one"), QStringLiteral("https://example.com/a?b=1")}));
    // A link that cannot be decoded stays as it was written.
    EXPECT_EQ(hits[1].url, QStringLiteral("%zz"));
    // The blank title uses up no place in the limit: First, Second, Title 3, Title 4 and Title 5
    // fill the five.
    EXPECT_EQ(hits[4].title, QStringLiteral("Title 5"));

    EXPECT_TRUE(ChatWebSearch::parseDuckDuckGoHTML(QStringLiteral("<p>no results</p>"), 5).isEmpty());
}

TEST_F(ChatWebSearchTest, PagesWithManyLinksAndNoSnippetsAreScannedOnce)
{
    // A lazy "anything" between link and snippet would rescan the rest of the page for
    // every link; this page would then take minutes.
    QByteArray page;
    // Each link has a title but no snippet follows anywhere, so no hit can ever be completed and
    // the limit never ends the scan early.
    for (int i = 0; i < 40000; ++i)
        page += R"(<a class="result__a" href="https://x/">Title</a> filler filler filler)";
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(ChatWebSearch::parseDuckDuckGoHTML(QString::fromUtf8(page), 5).isEmpty());
    // The bound is wide on purpose of telling one pass from repeated rescans, not of measuring
    // speed; a slow machine should still pass.
    EXPECT_LT(timer.elapsed(), 20'000);
}

TEST_F(ChatWebSearchTest, FormatsHitsWithOptionalLines)
{
    // The second hit has neither snippet nor URL. Both lines must vanish completely, without an
    // indented blank line or a trailing newline.
    const QList<Hit> hits{{QStringLiteral("One"), QStringLiteral("first"), QStringLiteral("https://a/")},
                          {QStringLiteral("Two"), QString(), QString()}};
    EXPECT_EQ(ChatWebSearch::formatHits(QStringLiteral("q"), hits),
              QStringLiteral("Web search results for: q\n\n1. One\n   first\n   Source: https://a/\n\n2. Two"));
}

TEST_F(ChatWebSearchTest, SearchEncodesTheWholeQuery)
{
    searchAnswers(result("https://a/", "A", "alpha"));
    // Each special character here would change the query if sent raw: + can be read as a space, &
    // starts a new item and # ends the URL. Getting the text back whole, as one item, shows that
    // all were escaped.
    const auto hits = ChatWebSearch::duckDuckGoSearch(QStringLiteral("c++ & qt = fun #1"), 5);
    ASSERT_EQ(hits.size(), 1);
    const auto request = search.requests().first();
    EXPECT_EQ(request.path, QStringLiteral("/html/"));
    EXPECT_EQ(request.queryValue(QStringLiteral("q")), QStringLiteral("c++ & qt = fun #1"));
    EXPECT_EQ(request.query.size(), 1);

    // The body holds a valid result, so the empty list can only come from the 500 status.
    search.setHandler([](const auto&) { return FakeHttpServer::Reply{500, {}, result("https://a/", "A", "a"), "text/html"}; });
    EXPECT_TRUE(ChatWebSearch::duckDuckGoSearch(QStringLiteral("x"), 5).isEmpty());
    // The byte 0xFF never occurs in UTF-8. The whole page is then refused, even though the result
    // after it is well formed.
    searchAnswers("\xff" + result("https://a/", "A", "a"));
    EXPECT_TRUE(ChatWebSearch::duckDuckGoSearch(QStringLiteral("x"), 5).isEmpty());
}

TEST_F(ChatWebSearchTest, WeatherWithALocationNeedsNoSearch)
{
    weather.setHandler([](const auto&) { return FakeHttpServer::json(kWeatherReply); });
    const auto live = ChatWebSearch::liveWebContext(QStringLiteral("  weather in Paris "));
    // A single progress line means that the search step was not even announced. It also shows the
    // location without the prompt's outer blanks.
    EXPECT_EQ(live.thinking, QStringList{QStringLiteral("Checking current weather for Paris\u2026")});
    EXPECT_TRUE(live.context.startsWith(QStringLiteral("LIVE WEB DATA (retrieved by DUZIVE \u2014 authoritative")));
    EXPECT_TRUE(live.context.endsWith(QStringLiteral("\n\nLive weather data:\nCurrent weather for Paris, Ontario, Canada: "
                                                     "Partly cloudy, 18\u00b0C (64\u00b0F), humidity 55%, wind 11 km/h "
                                                     "(live via 127.0.0.1, queried as 'Paris').")));
    EXPECT_TRUE(search.requests().isEmpty());
}

TEST_F(ChatWebSearchTest, WeatherWithoutALocationIsFollowedBySearch)
{
    weather.setHandler([](const auto&) { return FakeHttpServer::json(kWeatherReply); });
    searchAnswers(result("https://a/", "A", "alpha"));
    // With no location to extract, the prompt itself is looked up as a place, which gives
    // "/weather,Canada". The handler answers for any path, so the search below runs although
    // weather data was found.
    const auto live = ChatWebSearch::liveWebContext(QStringLiteral("weather"));
    EXPECT_EQ(live.thinking, (QStringList{QStringLiteral("Checking current weather for requested location\u2026"),
                                          QStringLiteral("Searching the web: weather\u2026")}));
    EXPECT_EQ(weatherPaths().first(), QStringLiteral("/weather,Canada"));
    // Blank lines separate the sections: 0 is the introduction, 1 the weather, 2 the search
    // heading. The hits come after another blank line, so they are not part of section 2.
    const QStringList sections = live.context.split(QStringLiteral("\n\n"));
    EXPECT_TRUE(sections[1].startsWith(QStringLiteral("Live weather data:\n")));
    EXPECT_EQ(sections[2], QStringLiteral("Web search results for: weather"));
}

TEST_F(ChatWebSearchTest, NothingFoundSaysSo)
{
    // Both servers still answer 404 here. The two progress lines show that a failed weather lookup
    // falls through to the search, and the context then states the failure instead of staying
    // silent.
    const auto live = ChatWebSearch::liveWebContext(QStringLiteral("weather in Nowhere"));
    EXPECT_EQ(live.thinking.size(), 2);
    EXPECT_TRUE(live.context.endsWith(QStringLiteral("\n\nWeb search for \u201cweather in Nowhere\u201d did not return usable snippets."))) << qPrintable(live.context);
}

TEST_F(ChatWebSearchTest, ToolReadsQueryElseQ)
{
    // The dispatcher finds web_search through the shared registry, so the handlers must be
    // registered before the first call.
    ToolExecutor::registerChatToolHandlers(ToolRegistry::shared());
    searchAnswers(result("https://a/", "A", "alpha"));
    const auto call = [](const char* json) {
        return ToolExecutor::run(QStringLiteral("web_search"), QJsonDocument::fromJson(json).object().toVariantMap(), std::nullopt);
    };
    // A query of blanks counts as empty, and with no q to fall back on the tool reports an error.
    // The next call has an empty query too, but its q is used.
    EXPECT_EQ(call(R"({"query": "  "})"), QStringLiteral("Error: web_search requires a non-empty query."));
    const QString answer = call(R"({"query": "", "q": "qt widgets"})");
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Searching the web: qt widgets\u2026\n\nLIVE WEB DATA"))) << qPrintable(answer);
    EXPECT_TRUE(answer.endsWith(QStringLiteral("1. A\n   alpha\n   Source: https://a/")));
    EXPECT_EQ(search.requests().last().queryValue(QStringLiteral("q")), QStringLiteral("qt widgets"));
}

} // namespace
