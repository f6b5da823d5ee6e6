/*
 * Checks the research pass from prompt to report: the prompt gives a category, the category picks
 * a list of queries, a search source may answer them, and the hits are written up in markdown with
 * sources, a decision and a plan. The source is shared state set from outside, so the fixture
 * clears it around each test. Without a source, or with one that finds nothing, built-in hits take
 * its place. Tests that install a source count its calls to see when the pass stops asking.
 */
#include "services/chat/ResearchEngine.h"

#include "platform/Text.h"

#include <QCoroTask>
#include <QObject>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using ResearchEngine::SearchHit;

// Every test starts and ends without a search source (built-in hits only).
class ResearchEngineRunTest : public ::testing::Test {
protected:
    void SetUp() override { ResearchEngine::setSearchSource({}); }
    // The tests install lambdas that refer to a local counter. Left in place, such a source would
    // be called after the counter is gone.
    void TearDown() override { ResearchEngine::setSearchSource({}); }
};

TEST_F(ResearchEngineRunTest, CategoryFirstMatchWins)
{
    // Some prompts fit more than one category and so fix the order of the checks: "a webkit shell
    // with a game engine" has to come out as a browser. "build an engine for my game" shows that
    // the two words need not stand together, and "a notes app" ends in the general category.
    const std::pair<const char*, const char*> cases[] = {
        {"build a professional video editor", "ide"}, // "video" holds "ide"
        {"make a browser", "web_browser"},
        {"a webkit shell with a game engine", "web_browser"},
        {"create a game engine", "game_engine"},
        {"build an engine for my game", "game_engine"},
        {"a vscode clone", "ide"},
        {"an antivirus suite", "security"},
        {"perfect pitch trainer", "audio_tuner"},
        {"a notes app", "app"},
    };
    for (const auto& [text, category] : cases)
        EXPECT_EQ(ResearchEngine::inferCategory(QString::fromUtf8(text)), QString::fromUtf8(category)) << text;
}

// The prompt plays no part in the queries: two differently worded browser prompts give equal
// lists. For a category without a list of its own, the underscore turns into a space, so
// media_player is searched as "media player".
TEST_F(ResearchEngineRunTest, QueryListsDependOnTheCategoryAlone)
{
    // The counts matter beyond this test: a run whose source finds nothing asks the full list, so
    // the 20 browser queries return in the call counts of the pool test below.
    const std::pair<const char*, qsizetype> sizes[] = {{"web_browser", 20}, {"game_engine", 18}, {"ide", 17},
                                                       {"audio_tuner", 11}, {"security", 17},    {"app", 16}};
    for (const auto& [category, size] : sizes)
        EXPECT_EQ(ResearchEngine::searchQueries("anything", QString::fromUtf8(category)).size(), size) << category;

    EXPECT_EQ(ResearchEngine::searchQueries("a tabbed browser", "web_browser"),
              ResearchEngine::searchQueries("make a browser like arc", "web_browser"));
    const QStringList app = ResearchEngine::searchQueries("x", "app");
    EXPECT_EQ(app.first(), "site:github.com app macOS SwiftUI app");
    EXPECT_EQ(app.at(11), "site:reddit.com r/swift app project");
    EXPECT_EQ(app.last(), "enterprise app app design patterns");
    // Another category outside the five named lists uses its own words as the topic.
    EXPECT_EQ(ResearchEngine::searchQueries("x", "media_player").at(13),
              "media player macOS SwiftUI architecture best practices");
    EXPECT_EQ(ResearchEngine::searchQueries("x", "web_browser").last(),
              "professional browser app SwiftUI tabs URL bar bookmarks");
}

TEST_F(ResearchEngineRunTest, OfflineBrowserResearchKeepsTheThreeBuiltInHitsAndListsThem)
{
    const ResearchEngine::Result result = ResearchEngine::research("Build a professional web browser");

    EXPECT_EQ(result.category, "web_browser");
    // Ends the test when hits are missing, as the lines below index up to the third.
    ASSERT_EQ(result.hits.size(), 3);
    EXPECT_EQ(result.hits[0].title, "Apple WKWebView Documentation");
    EXPECT_EQ(result.hits[2].title, "CEF vs Electron");
    // Every hit was first collected from the first query.
    EXPECT_EQ(result.hits[0].query, ResearchEngine::searchQueries({}, "web_browser").first());

    const QString cef = result.hits[2].snippet;
    // The third snippet must be longer than the limit of 120 characters, or the expected text
    // below would pass without a cut having happened.
    ASSERT_GT(Text::length(cef), 120);
    // The ellipsis follows a snippet whether or not it was cut: the first source ends in
    // "multi-process." and then the ellipsis, while the third is shortened to 120 characters
    // first. The comparison covers the start of the report up to the decision, and the next check
    // covers its end, so the text between them isn't fixed here.
    const QString expectedSummary
        = "## Research Summary\n"
          "- **Arc/Vivaldi UX**: vertical tabs, spaces, split view — adopt tab model + optional sidebar.\n"
          "- **WebKit (macOS)**: WKWebView + WKNavigationDelegate — native, lightweight, App Store safe.\n"
          "- **WebView2 (Windows)**: Edge Chromium — parity path for DUZIVE Windows port.\n"
          "- **CEF/Electron/Tauri**: CEF = full Chromium (heavy); Electron = Node+Chromium; Tauri = Rust+system "
          "WebView (lighter).\n"
          "\n"
          "**Sources consulted:**\n"
          "- Apple WKWebView Documentation: WKWebView embeds WebKit — native, App Store friendly, multi-process.…\n"
          "- WebView2 (Windows): Microsoft Edge Chromium — best for Windows native browser shells.…\n"
          "- CEF vs Electron: "
        + Text::prefix(cef, 120) + "…\n\n## Analysis & Decision\n**Mac**: WKWebView multi-tab browser";
    EXPECT_TRUE(result.markdown.startsWith(expectedSummary)) << result.markdown.toStdString();
    EXPECT_TRUE(result.markdown.endsWith("\n\n## Implementation Plan\n1. scaffold_project (minimal bootstrap — AI will "
                                         "add WKWebView sources)\n2. write_file — BrowserStore, WebViewRepresentable, "
                                         "toolbar, tabs from research\n3. Wire URL bar → navigateCurrent() → "
                                         "WKWebView.load(URLRequest)\n4. build_project Release; verify smoke (WebKit "
                                         "+ URL load + addressBar)"));
}

TEST_F(ResearchEngineRunTest, OfflineAppResearchHasOneArchitectureHit)
{
    const ResearchEngine::Result result = ResearchEngine::research("an enterprise notes app");

    EXPECT_EQ(result.category, "app");
    ASSERT_EQ(result.hits.size(), 1);
    EXPECT_EQ(result.hits[0].title, "Architecture research");
    // The general hit has no address, yet it is still listed among the sources.
    EXPECT_TRUE(result.hits[0].url.isEmpty());
    EXPECT_TRUE(result.markdown.contains("\n\n**Sources consulted:**\n- Architecture research: Use native platform"));
    EXPECT_TRUE(result.markdown.contains("## Analysis & Decision\n**Decision**: Minimal Xcode bootstrap"));
}

TEST_F(ResearchEngineRunTest, SourceHitsAreKeptOncePerAddressUntilEnoughAreCollected)
{
    std::atomic_int calls{0};
    ResearchEngine::setSearchSource([&calls](const QString& query, const CancelToken&) {
        // The value before the increment numbers the queries from 0, so query n supplies the
        // addresses 4n to 4n + 3.
        const int n = calls++;
        QList<SearchHit> hits;
        // Each query repeats the previous query's last address first.
        if (n > 0)
            hits.append(SearchHit{query, "again", "", "https://example.test/" + QString::number(n * 4 - 1)});
        for (int i = 0; i < 4; ++i)
            hits.append(SearchHit{query, "Title " + QString::number(n * 4 + i), "snippet",
                                  "https://example.test/" + QString::number(n * 4 + i)});
        return hits;
    });

    const ResearchEngine::Result result = ResearchEngine::research("a notes app");

    // 4 new addresses per query: the 48th hit arrives with the 12th query, and the run stops.
    EXPECT_EQ(calls.load(), 12);
    // Reached only if the repeated addresses are not counted: 12 queries * 4 new addresses = 48.
    ASSERT_EQ(result.hits.size(), 48);
    EXPECT_EQ(result.hits[3].url, "https://example.test/3");
    // Query 1 starts with address 3 again. Had that hit been kept, it would stand here in place of
    // address 4.
    EXPECT_EQ(result.hits[4].url, "https://example.test/4");
    // The first query to find an address keeps the hit; the repeat doesn't overwrite it.
    EXPECT_EQ(result.hits[3].query, ResearchEngine::searchQueries({}, "app").at(0));
    EXPECT_FALSE(result.markdown.contains("again"));
}

TEST_F(ResearchEngineRunTest, SourcesListSkipsEmptySnippetsMarksVideosAndCutsLongSnippets)
{
    // The query is part of the addresses, so hits of different queries share titles but are not
    // dropped as duplicates. The report is still expected to go straight from "Long" to the next
    // heading.
    ResearchEngine::setSearchSource([](const QString& query, const CancelToken&) {
        return QList<SearchHit>{
            SearchHit{query, "Quiet", "", "https://a.test/" + query},
            SearchHit{query, "Clip", "short one", "https://youtube.com/watch?" + query},
            SearchHit{query, "Long", QString(200, QLatin1Char('x')), "https://b.test/" + query},
        };
    });

    const QString markdown = ResearchEngine::research("a notes app").markdown;

    EXPECT_TRUE(markdown.contains("**Sources consulted:**\n- Clip [YouTube]: short one…\n- Long: "
                                  + QString(120, QLatin1Char('x')) + "…\n\n## Analysis"))
        << markdown.toStdString();
    // The hit with the empty snippet comes first in each answer, so its absence shows that it is
    // skipped and not merely cut off at the end of the list.
    EXPECT_FALSE(markdown.contains("Quiet"));
}

TEST_F(ResearchEngineRunTest, RunOnThePoolGivesTheSameReportAndCancelledSearchesFallBack)
{
    // The counter may be raised on another thread than the one reading it, so it is atomic.
    std::atomic_int calls{0};
    ResearchEngine::setSearchSource([&calls](const QString&, const CancelToken&) {
        ++calls;
        return QList<SearchHit>{};
    });
    QObject context;
    // Runs an event loop until the coroutine has finished, which lets the test go on as plain
    // sequential code.
    const ResearchEngine::Result result
        = QCoro::waitFor(ResearchEngine::run(&context, "make a browser", ModelProfile()));
    EXPECT_EQ(result.markdown, ResearchEngine::research("make a browser").markdown);
    // The comparison above runs a second pass of its own. The source finds nothing, so neither
    // pass can stop early, and both ask all 20 browser queries.
    EXPECT_EQ(calls.load(), 2 * 20);

    const CancelToken cancelled;
    // Cancelled before the run begins, so that not even the first query should be asked.
    cancelled.cancel();
    const ResearchEngine::Result stopped
        = QCoro::waitFor(ResearchEngine::run(&context, "make a browser", ModelProfile(), cancelled));
    EXPECT_EQ(calls.load(), 2 * 20); // no search after the stop
    // A cancelled run still yields a usable report from the three built-in browser hits, not an
    // empty result.
    EXPECT_EQ(stopped.hits.size(), 3);
}

} // namespace
