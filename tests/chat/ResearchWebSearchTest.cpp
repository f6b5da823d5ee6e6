/*
 * Checks the web search that feeds the research pass. A result page is read into at most four
 * hits, first as full results, then as bare links, then as redirect targets. A search asks the
 * result page first and turns to an encyclopedia's API when the page gives nothing usable. The
 * parsing tests pass HTML straight in, while the others talk to a local fake server that plays
 * both services under different paths. The last test installs the search as the engine's shared
 * source and has to remove it again.
 */
#include "services/chat/ResearchWebSearch.h"

#include "support/FakeHttpServer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using ResearchEngine::SearchHit;

// The address appears twice, on the title link and on the snippet link, yet both must end up in
// one hit. The arguments go in unescaped, so a test can place tags and entities in them.
QString searchResult(const QString& href, const QString& title, const QString& snippet)
{
    return "<div class=\"result\"><h2><a rel=\"nofollow\" class=\"result__a\" href=\"" + href + "\">" + title
        + "</a></h2><a class=\"result__snippet\" href=\"" + href + "\">" + snippet + "</a></div>\n";
}

TEST(ResearchWebSearchTest, ResultPageGivesItsFirstFourResultsWithUnwrappedLinks)
{
    QString page = "<html><body>";
    page += searchResult("//duckduckgo.com/l/?uddg=https%3A%2F%2Fexample.test%2Fa%3Fx%3D1&amp;rut=abc", "  First  ",
                   "Uses <b>WKWebView</b> tabs");
    // "%ZZ" is not a valid percent escape, so this address can't be decoded as a whole.
    page += searchResult("//duckduckgo.com/l/?uddg=https%3A%2F%2Fexample.test%2F%ZZbad&rut=abc", "Broken", "two");
    for (int i = 3; i <= 7; ++i)
        page += searchResult("https://plain.test/" + QString::number(i), "R" + QString::number(i), "s");

    const QList<SearchHit> hits = ResearchWebSearch::parseResultPage(page, "q");

    ASSERT_EQ(hits.size(), 4);
    EXPECT_EQ(hits[0], (SearchHit{"q", "First", "Uses WKWebView tabs", "https://example.test/a?x=1"}));
    // A broken escape stays undecoded, cut at the first "&".
    EXPECT_EQ(hits[1].url, "https%3A%2F%2Fexample.test%2F%ZZbad");
    // Two wrapped links come first, then the plain ones numbered from 3, so the fourth hit is
    // number 4 and numbers 5 to 7 are dropped.
    EXPECT_EQ(hits[3].url, "https://plain.test/4");
}

TEST(ResearchWebSearchTest, PagesWithoutFullResultsFallBackToLinksThenRedirects)
{
    // Title links without snippets still count as hits, with the snippet left empty.
    const QString linksOnly = "<a class=\"result__a\" href=\"https://a.test/x\">A</a>"
                              "<a class=\"result__a\" href=\"https://b.test/y\">B</a>";
    const QList<SearchHit> links = ResearchWebSearch::parseResultPage(linksOnly, "q");
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[1], (SearchHit{"q", "B", "", "https://b.test/y"}));

    // These links lack the result class, so just their redirect targets can be used. The first two
    // differ in what follows the target but lead to the same address and give one hit. The title
    // is taken from the end of the path: /docs/guide.html becomes "guide.html".
    const QString redirects = "<a href=\"/l/?uddg=https%3A%2F%2Fc.test%2Fdocs%2Fguide.html&r=1\">x</a>"
                              "<a href=\"/l/?uddg=https%3A%2F%2Fc.test%2Fdocs%2Fguide.html\">again</a>"
                              "<a href=\"/l/?uddg=https%3A%2F%2Fd.test%2Fpage\">y</a>";
    const QList<SearchHit> targets = ResearchWebSearch::parseResultPage(redirects, "q");
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0], (SearchHit{"q", "guide.html", "", "https://c.test/docs/guide.html"}));
    EXPECT_EQ(targets[1].title, "page");

    EXPECT_TRUE(ResearchWebSearch::parseResultPage(QString(), "q").isEmpty());
}

TEST(ResearchWebSearchTest, LargePageOfLinksWithoutSnippetsIsReadInOnePass)
{
    // With no snippet on the page, a search for one that starts afresh at each link would run to
    // the end 40,000 times.
    QString page;
    for (int i = 0; i < 40000; ++i)
        page += "<a class=\"result__a\" href=\"https://e.test/" + QString::number(i) + "\">T</a><p>filler text</p>";
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ResearchWebSearch::parseResultPage(page, "q").size(), 4);
    EXPECT_LT(timer.elapsed(), 10000); // generous: catches a quadratic scan only
}

TEST(ResearchWebSearchTest, SearchAsksThePageFirstAndTheEncyclopediaWhenThePageIsAChallenge)
{
    FakeHttpServer server;
    server.setReply("GET", "/html/",
                    FakeHttpServer::Reply{200, {}, searchResult("https://ok.test/1", "Ok", "fine").toUtf8(), "text/html"});
    const QString query = "site:github.com WKWebView tabs";

    // One server stands in for both services; the request paths tell them apart in the checks
    // below.
    const QList<SearchHit> direct = ResearchWebSearch::search(query, CancelToken(), server.baseUrl(), server.baseUrl());

    ASSERT_EQ(direct.size(), 1);
    EXPECT_EQ(direct[0].url, "https://ok.test/1");
    const auto pageRequests = server.requests("GET", "/html/");
    ASSERT_EQ(pageRequests.size(), 1);
    // Compares the decoded value, so the colon and the spaces of the query must survive the
    // encoding.
    EXPECT_EQ(pageRequests[0].queryValue("q"), query);
    EXPECT_EQ(pageRequests[0].header("User-Agent"), "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) DUZIVE/3.9");
    // A page that gives hits is enough; the API must not be asked as well.
    EXPECT_TRUE(server.requests("GET", "/w/api.php").isEmpty());

    // A bot check holds result links too; they are not trusted.
    const QByteArray challenge = "<div class=\"anomaly-modal\"></div>" + searchResult("https://ok.test/1", "Ok", "x").toUtf8();
    // Replaces the reply set earlier for the same method and path.
    server.setReply("GET", "/html/", FakeHttpServer::Reply{200, {}, challenge, "text/html"});
    server.setReply("GET", "/w/api.php",
                    FakeHttpServer::json(R"({"query":{"search":[{"title":"Web browser","snippet":"A <span>web</span> )"
                                         R"(browser"},{"snippet":"no title"}]}})"));

    const QList<SearchHit> fallback
        = ResearchWebSearch::search(query, CancelToken(), server.baseUrl(), server.baseUrl());

    ASSERT_EQ(fallback.size(), 1);
    // Tags are removed from the snippet, and the address is built from the title with its space
    // turned into an underscore. The second entry has no title and is dropped, which leaves one
    // hit.
    EXPECT_EQ(fallback[0], (SearchHit{query, "Web browser", "A web browser", server.baseUrl() + "/wiki/Web_browser"}));
    const auto apiRequests = server.requests("GET", "/w/api.php");
    ASSERT_EQ(apiRequests.size(), 1);
    EXPECT_EQ(apiRequests[0].queryValue("srsearch"), query);
    EXPECT_EQ(apiRequests[0].queryValue("srlimit"), "4");

    // Neither source answering leaves the built-in hits to the research pass.
    server.setReply("GET", "/html/", FakeHttpServer::Reply{503, {}, "busy", "text/plain"});
    // Valid JSON without a result list has to read as no hits, just like the page's error status.
    server.setReply("GET", "/w/api.php", FakeHttpServer::json(R"({"error":"nope"})"));
    EXPECT_TRUE(ResearchWebSearch::search(query, CancelToken(), server.baseUrl(), server.baseUrl()).isEmpty());
}

TEST(ResearchWebSearchTest, ResearchPassUsesTheInstalledSourceAndFallsBackPerQuery)
{
    FakeHttpServer server;
    // Only the first query finds something; every other one ends in the built-in hits.
    server.setHandler([](const FakeHttpServer::RecordedRequest& request) {
        // Matches on both path and query text. Other requests, those to the API included, get a
        // 404, so their queries end without a hit.
        if (request.path == "/html/" && request.queryValue("q").contains("WKWebView multi-tab browser SwiftUI"))
            return FakeHttpServer::Reply{200, {}, searchResult("https://found.test/1", "Found", "a hit").toUtf8(), "text/html"};
        return FakeHttpServer::Reply{404, {}, "no", "text/plain"};
    });
    ResearchEngine::setSearchSource(ResearchWebSearch::source(server.baseUrl(), server.baseUrl()));

    const ResearchEngine::Result research = ResearchEngine::research("make a browser");
    // Removed before the first assertion, because a failed ASSERT leaves the test at once and the
    // source would keep pointing at a server that no longer exists.
    ResearchEngine::setSearchSource({});

    // One found hit plus the three built-in ones. Several queries fall back to the same built-in
    // hits, but a repeated address is kept once.
    ASSERT_EQ(research.hits.size(), 4);
    EXPECT_EQ(research.hits[0].url, "https://found.test/1");
    EXPECT_EQ(research.hits[1].title, "Apple WKWebView Documentation");
    EXPECT_TRUE(research.markdown.contains("- Found: a hit…"));
}

} // namespace
