/*
 * Writes small project folders to disk and checks what SmokeTestProtocol::audit reports for them:
 * the kind of app, whether it is still a shell, and which parts its kind lacks. A table row pairs
 * a folder name with its files, because the kind can come from the name, the path or the contents.
 * Issue lists are compared whole, so their wording and order count as much as their presence.
 */
#include "services/projects/SmokeTestProtocol.h"

#include "support/TestHome.h"

#include <map>

namespace {

using SmokeFiles = std::map<QString, QByteArray>;

// Enough real sources that the folder is no bootstrap shell (which has fewer than
// three Swift files).
SmokeFiles appSources(SmokeFiles extra)
{
    // These files alone make a plain apple_app without issues, as the Notes row shows, so what a
    // row reports comes from its folder name and its extra files.
    SmokeFiles files = {
        {"project.yml", "name: App\n"},
        {"Sources/App.swift", "import SwiftUI\n@main struct TheApp: App {}\n"},
        {"Sources/Model.swift", "struct Item {}\n"},
        {"Sources/Store.swift", "final class Store {}\n"},
    };
    // An extra with the same path replaces the file set above.
    for (auto& [path, bytes] : extra)
        files[path] = bytes;
    return files;
}

// Meets the three browser checks at once: WebKit/WebView, URL loading and URL bar. The checks look
// for literal tokens, so spelling and case matter here.
const QByteArray kBrowserCode = "import WebKit\nlet web = WKWebView()\nfunc go(_ u: URL) { webView.load(URLRequest(url: u)) }\n"
                                "var addressBar = \"\"\n";

// Contents can outrank the name. SecurityStore added to browser code leaves the kind at
// web_browser, but CalculatorEngine on top of it makes a secure_browser_suite, whose own
// navigation check this code does not meet.
TEST(SmokeTestProtocolTest, JudgesKindsAndMissingParts)
{
    struct Case {
        const char* folder;
        SmokeFiles files;
        const char* kind;
        bool isShell;
        QStringList issues;
    };
    // The two searches differ in depth: placeholder text is found in
    // Sources/A/B/C/ContentView.swift, while the browser tokens in Sources/Views/Sub/Deep.swift go
    // unseen. CalculatorEngine in notes.txt does not satisfy the calculator check either.
    const Case cases[] = {
        {"MyBrowser", appSources({{"Sources/Browser.swift", kBrowserCode}}), "web_browser", false, {}},
        // The view is there but does not claim the window's height.
        {"MyBrowser",
         appSources({{"Sources/Browser.swift", kBrowserCode},
                     {"Sources/ContentView.swift", "WebViewRepresentable().frame(maxWidth: .infinity)"}}),
         "web_browser", false, {"browser WebView may not fill window (missing frame expansion)"}},
        // Token tests are case-sensitive, and a file one folder too deep is not read.
        {"MyBrowser",
         appSources({{"Sources/Browser.swift", "let w = webview()"}, {"Sources/Views/Sub/Deep.swift", kBrowserCode}}),
         "web_browser", false,
         {"browser missing WebKit/WebView", "browser missing URL load wiring", "browser missing URL bar navigation"}},
        // A browser's sources make a project a browser whatever its name.
        {"Reader", appSources({{"Sources/Views/Main.swift", "WebView()\n"}}), "web_browser", false,
         {"browser missing URL load wiring", "browser missing URL bar navigation"}},
        {"MyBrowser", appSources({{"Sources/Browser.swift", kBrowserCode + "SecurityStore()\n"}}), "web_browser", false, {}},
        {"MyBrowser",
         appSources({{"Sources/Browser.swift", kBrowserCode + "SecurityStore()\nCalculatorEngine()\n"}}),
         "secure_browser_suite", false, {"combo app missing browser navigation wiring"}},
        {"TaxCalculator", appSources({{"notes.txt", "CalculatorEngine"}}), "calculator", false,
         {"calculator missing CalculatorEngine"}},
        {"Notes", appSources({{"notes.txt", "CalculatorEngine"}}), "apple_app", false, {}},
        {"Arcade", appSources({{"index.html", "<html>"}}), "html_game", false, {}},
        // The mobile companion is told by its path, not by the WebKit in its sources.
        {"duzivemobile/App", appSources({{"Sources/Web.swift", kBrowserCode + "LinkManager websocket PairingView "
                                                                              "AgentActivity sendTask Speech TabView"}}),
         "duzive_mobile", false, {"DUZIVEMobile missing ProjectDashboardView"}},
        {"Pac-Man-Clone", appSources({{"pacman.JS", "loop()"}}), "pacman", false, {}},
        {"Pac-Man-Clone", appSources({}), "pacman", false, {"pacman game missing pacman.js"}},
        // The shell comes first, then the leftover text, then what the kind lacks.
        {"ShellBrowser",
         {{"project.yml", "name: ShellBrowser\n"}, {"Sources/A/B/C/ContentView.swift", "// placeholder bootstrap\n"}},
         "web_browser", true,
         {"placeholder shell — bootstrap stub not replaced with real UI", "Sources still contain placeholder bootstrap text",
          "browser missing WebKit/WebView", "browser missing URL load wiring", "browser missing URL bar navigation"}},
        // Placeholder text only counts in Swift sources.
        {"Game", appSources({{"Sources/game.js", "placeholder bootstrap"}}), "apple_app", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Several rows use the folder name MyBrowser, so each row gets its own home; files of an
        // earlier row would otherwise be audited too.
        TestHome home;
        const QString folder = home.path(c.folder);
        for (const auto& [relative, bytes] : c.files)
            ASSERT_TRUE(writeTestFile(folder + "/" + relative, bytes));
        const SmokeTestProtocol::AuditResult result = SmokeTestProtocol::audit(folder);
        EXPECT_EQ(result.path, folder);
        // For duzivemobile/App the name is just App, although the kind comes from the longer path.
        EXPECT_EQ(result.name, QString(c.folder).section('/', -1));
        EXPECT_EQ(result.kind, QString(c.kind));
        EXPECT_EQ(result.isShell, c.isShell);
        EXPECT_EQ(result.issues, c.issues);
        EXPECT_EQ(result.isFunctional, !c.isShell && c.issues.isEmpty());
    }
}

TEST(SmokeTestProtocolTest, AMissingFolderIsAShellOfTheKindItsPathNames)
{
    TestHome home;
    // Nothing is created here, so there are fewer than three Swift files and the result is a
    // shell. The path still gives the kind, and that kind's checks then run against no sources.
    // The leftover-text issue is absent, as no source holds such text.
    const SmokeTestProtocol::AuditResult missing = SmokeTestProtocol::audit(home.path("Gone/AdvancedCalculator"));
    EXPECT_EQ(missing.kind, "calculator");
    EXPECT_TRUE(missing.isShell);
    EXPECT_FALSE(missing.isFunctional);
    EXPECT_EQ(missing.issues, QStringList({"placeholder shell — bootstrap stub not replaced with real UI",
                                           "calculator missing CalculatorEngine"}));
    // With neither a telling name nor files, the kind is project, not apple_app.
    EXPECT_EQ(SmokeTestProtocol::audit(home.path("Nothing")).kind, "project");
}

} // namespace
