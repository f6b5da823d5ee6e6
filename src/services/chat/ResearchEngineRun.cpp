// The research pass: queries in turn, hits collected once per address, built-in hits
// wherever no source answered, and the three-part report.

#include "services/chat/ResearchEngine.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "platform/ServiceRegistry.h"

#include <QSet>

namespace {

// Enough sources to write from; a search yields at most a handful, so the list can end
// a little above it.
constexpr qsizetype kResearchHitTarget = 48;
// Counts distinct titles, not printed lines: a title whose first hit has no snippet still takes
// one of the five places.
constexpr qsizetype kResearchSourceLines = 5;
constexpr qsizetype kResearchSnippetCut = 120;

// The source as the ServiceRegistry holds it.
struct ResearchSearchService {
    // The wrapper gives the registry a type of its own to look the source up by, since
    // ServiceRegistry::get is asked by type.
    ResearchEngine::SearchSource source;
};

// Returns a copy, so a pass that has fetched its source keeps it even if setSearchSource replaces
// the registered one meanwhile. With nothing registered the result is an empty source, which
// research() tests before calling.
ResearchEngine::SearchSource currentResearchSource()
{
    const std::shared_ptr<ResearchSearchService> service = ServiceRegistry::get<ResearchSearchService>();
    return service ? service->source : ResearchEngine::SearchSource();
}

// The names compared here must match what inferCategory returns letter for letter; one that
// matches no branch, such as "security" or "app", gets the single general line at the end.
QStringList researchCategoryLines(const QString& category)
{
    if (category == QLatin1String("web_browser")) {
        return {QStringLiteral("- **Arc/Vivaldi UX**: vertical tabs, spaces, split view — adopt tab model + optional sidebar."),
                QStringLiteral("- **WebKit (macOS)**: WKWebView + WKNavigationDelegate — native, lightweight, App Store safe."),
                QStringLiteral("- **WebView2 (Windows)**: Edge Chromium — parity path for DUZIVE Windows port."),
                QStringLiteral("- **CEF/Electron/Tauri**: CEF = full Chromium (heavy); Electron = Node+Chromium; Tauri = "
                               "Rust+system WebView (lighter).")};
    }
    if (category == QLatin1String("game_engine")) {
        return {QStringLiteral("- **2D rozazu**: HTML5 Canvas or SpriteKit — fast scaffold, no engine license."),
                QStringLiteral("- **3D**: SceneKit (macOS native) or export to Unity/Godot for cross-platform.")};
    }
    if (category == QLatin1String("ide")) {
        return {QStringLiteral("- **Native**: NSTextView/SwiftUI TextEditor + syntax highlighter layer."),
                QStringLiteral("- **Embedded**: CodeMirror/Monaco via WKWebView for full IDE features.")};
    }
    if (category == QLatin1String("audio_tuner")) {
        return {QStringLiteral("- **AVAudioEngine**: install tap on input node → real-time PCM buffers for pitch detection."),
                QStringLiteral("- **Pitch algorithms**: autocorrelation or YIN on buffer; map frequency → note name + cents "
                               "offset."),
                QStringLiteral("- **UI**: chromatic tuner needle/strobe; microphone permission "
                               "(NSMicrophoneUsageDescription)."),
                QStringLiteral("- **App Store parity**: low latency (<20ms), strobe mode, alternate tunings, noise gate.")};
    }
    return {QStringLiteral("- Researched platform-native stack before coding.")};
}

// Starts from the fixed lines for the category, then adds up to five collected hits as sources,
// and joins everything with newlines so that buildMarkdown can set it under its heading.
QString researchSummary(const QString& category, const QList<ResearchEngine::SearchHit>& hits)
{
    QStringList lines = researchCategoryLines(category);
    // The first hit of each of the first few titles, in the order they were collected.
    QStringList titles;
    QList<ResearchEngine::SearchHit> firsts;
    for (const ResearchEngine::SearchHit& hit : hits) {
        // titles and firsts grow together, so the size of one bounds both.
        if (titles.size() >= kResearchSourceLines)
            break;
        // The hits are already unique by address, but two addresses can share a title. Hits titled
        // A, B, A, C leave A, B and C, each with the snippet of its first hit.
        if (titles.contains(hit.title))
            continue;
        titles.append(hit.title);
        firsts.append(hit);
    }
    if (!firsts.isEmpty()) {
        // The empty entry becomes a blank line once joined, which sets the sources apart from the
        // list above them.
        lines.append(QString());
        lines.append(QStringLiteral("**Sources consulted:**"));
    }
    for (const ResearchEngine::SearchHit& hit : firsts) {
        // Without a snippet there is nothing to put after the colon. Bare result links and
        // redirect targets from the web search arrive this way.
        if (hit.snippet.isEmpty())
            continue;
        const QString video = hit.url.contains(QLatin1String("youtube")) ? QStringLiteral(" [YouTube]") : QString();
        lines.append(QStringLiteral("- ") + hit.title + video + QStringLiteral(": ")
                     + Text::prefix(hit.snippet, kResearchSnippetCut) + QStringLiteral("…"));
    }
    return lines.join(QLatin1Char('\n'));
}

// Unlike the category lines, this has a text for "security" too; only "app" and unknown names
// reach the general decision at the end.
QString researchDecision(const QString& category)
{
    if (category == QLatin1String("web_browser")) {
        return QStringLiteral("**Mac**: WKWebView multi-tab browser — tabs, URL bar, bookmarks, back/forward/reload. "
                              "Implement via AI from research (WKWebView, WKNavigationDelegate).\n"
                              "**Windows**: WebView2 shell when porting; same UX model (tabs + navigation).\n"
                              "**Why not CEF/Electron now**: Native WebKit/WebView2 is smaller, faster launch, better OS "
                              "integration.");
    }
    if (category == QLatin1String("game_engine"))
        return QStringLiteral("**Decision**: Start with Canvas/SpriteKit scaffold; defer full engine until gameplay scope "
                              "is confirmed.");
    if (category == QLatin1String("ide"))
        return QStringLiteral("**Decision**: SwiftUI shell + file tree + editor pane; syntax highlight via "
                              "AttributedString or embedded WebView editor.");
    if (category == QLatin1String("security"))
        return QStringLiteral("**Decision**: SwiftUI dashboard + mock scan engine; real AV requires XPC + notarization "
                              "hooks.");
    if (category == QLatin1String("audio_tuner"))
        return QStringLiteral("**Decision**: AVAudioEngine + autocorrelation pitch detector in Swift — no third-party "
                              "template.\nImplement tuner UI (note, cents, strobe), mic permission, and xcodebuild verify "
                              "before claiming done.");
    return QStringLiteral("**Decision**: Minimal Xcode bootstrap + AI agent implements features from research — no "
                          "pre-made rich template.");
}

// Only browsers and game engines have a plan of their own; every other category, including "ide",
// "security" and "audio_tuner", shares the last one.
QString researchPlan(const QString& category)
{
    if (category == QLatin1String("web_browser")) {
        return QStringLiteral("1. scaffold_project (minimal bootstrap — AI will add WKWebView sources)\n"
                              "2. write_file — BrowserStore, WebViewRepresentable, toolbar, tabs from research\n"
                              "3. Wire URL bar → navigateCurrent() → WKWebView.load(URLRequest)\n"
                              "4. build_project Release; verify smoke (WebKit + URL load + addressBar)");
    }
    if (category == QLatin1String("game_engine")) {
        return QStringLiteral("1. Infer game type → GameScaffolder\n"
                              "2. Build + smoke index.html or SpriteKit sources\n"
                              "3. Open preview");
    }
    return QStringLiteral("1. scaffold_project (MinimalXcodeBootstrap — placeholder @main only)\n"
                          "2. write_file / edit_file — implement features from research notes\n"
                          "3. build_project → xcodebuild verify\n"
                          "4. SmokeTestProtocol audit; iterate until functional");
}

} // namespace

namespace ResearchEngine {

// Replaces the source for passes that start afterwards; an empty source clears the registration,
// and passes then work from the built-in hits alone.
void setSearchSource(SearchSource source)
{
    // The condition is evaluated before the move, so the test sees the source intact. An empty
    // source is stored as a null pointer, which currentResearchSource turns back into an empty
    // source.
    ServiceRegistry::set<ResearchSearchService>(source ? std::make_shared<ResearchSearchService>(ResearchSearchService{std::move(source)})
                                                       : std::shared_ptr<ResearchSearchService>());
}

// Expects text already in lower case, as the comparisons with lower-case words are case-sensitive.
// The first match wins, so the order of the tests matters: "browser game engine" gives
// "web_browser", not "game_engine".
QString inferCategory(const QString& lower)
{
    using KeywordMatch::containsAny;
    if (containsAny(lower, {"browser", "webkit"}))
        return QStringLiteral("web_browser");
    // The two words may stand apart and in either order, so "an engine for my game" also counts.
    if (lower.contains(QLatin1String("game engine"))
        || (lower.contains(QLatin1String("engine")) && lower.contains(QLatin1String("game"))))
        return QStringLiteral("game_engine");
    // "ide" anywhere, so a video editor reads as an editor.
    if (containsAny(lower, {"ide", "code editor", "vscode"}))
        return QStringLiteral("ide");
    if (containsAny(lower, {"antivirus", "security suite"}))
        return QStringLiteral("security");
    if (containsAny(lower, {"tuner", "guitar", "pitch"}))
        return QStringLiteral("audio_tuner");
    // The catch-all, so the result is never empty and each report function has a category to work
    // with.
    return QStringLiteral("app");
}

// Never returns an empty list, so a query always contributes candidates even without a network.
// Each hit carries the query it stands in for.
QList<SearchHit> fallbackHits(const QString& query)
{
    // Lowers the query itself because research() passes it unchanged. "webview" counts here but
    // not in inferCategory, so browser hits can turn up in a pass of another category.
    if (KeywordMatch::containsAny(query.toLower(), {"browser", "webkit", "webview"})) {
        return {
            SearchHit{query, QStringLiteral("Apple WKWebView Documentation"),
                      QStringLiteral("WKWebView embeds WebKit — native, App Store friendly, multi-process."),
                      QStringLiteral("https://developer.apple.com/documentation/webkit/wkwebview")},
            SearchHit{query, QStringLiteral("WebView2 (Windows)"),
                      QStringLiteral("Microsoft Edge Chromium — best for Windows native browser shells."),
                      QStringLiteral("https://learn.microsoft.com/en-us/microsoft-edge/webview2/")},
            SearchHit{query, QStringLiteral("CEF vs Electron"),
                      QStringLiteral("CEF: Chromium Embedded Framework — heavy but full Chrome features. Electron: "
                                     "Node+Chromium — cross-platform but large bundle."),
                      QStringLiteral("https://github.com/chromiumembedded/cef")},
        };
    }
    // This hit has no address, and research() treats the empty address like any other: however
    // many queries fall back to it, it is collected once per pass.
    return {SearchHit{query, QStringLiteral("Architecture research"),
                      QStringLiteral("Use native platform APIs first; add Electron/Tauri only if cross-platform JS UI "
                                     "is required."),
                      QString()}};
}

// Depends only on its arguments, so the same category and hits give the same report. The blank
// lines before the later headings end the section above.
QString buildMarkdown(const QString& category, const QList<SearchHit>& hits)
{
    return QStringLiteral("## Research Summary\n") + researchSummary(category, hits)
        + QStringLiteral("\n\n## Analysis & Decision\n") + researchDecision(category)
        + QStringLiteral("\n\n## Implementation Plan\n") + researchPlan(category);
}

// Blocks while the source is asked, which is why run() hands it to runBlocking. It reports no
// errors: a query that fails ends up with built-in hits.
Result research(const QString& prompt, const CancelToken& cancel)
{
    const QString category = inferCategory(prompt.toLower());
    // Fetched once before the loop, so all queries of a pass ask the same source.
    const SearchSource source = currentResearchSource();
    QList<SearchHit> collected;
    // Lives across the queries, so an address found by an earlier query is not collected again for
    // a later one; the first query to find it keeps it.
    QSet<QString> seen;
    for (const QString& query : searchQueries(prompt, category)) {
        QList<SearchHit> hits;
        // Cancelling does not leave the loop. The remaining queries skip the source and take the
        // built-in hits, so a cancelled pass still returns a complete report.
        if (source && !cancel.isCancelled())
            hits = source(query, cancel);
        // Covers three cases alike: no source, a cancelled pass, and a source that found nothing.
        if (hits.isEmpty())
            hits = fallbackHits(query);
        for (const SearchHit& hit : hits) {
            if (seen.contains(hit.url))
                continue;
            seen.insert(hit.url);
            collected.append(hit);
        }
        // Tested after a whole query's hits are in: with 46 collected and four new ones the list
        // ends at 50, and no further query is asked.
        if (collected.size() >= kResearchHitTarget)
            break;
    }
    // collected is copied, not moved: the braces are evaluated from left to right, and
    // buildMarkdown still needs the list after the second member is filled.
    return Result{category, collected, buildMarkdown(category, collected)};
}

// The parameters are taken by value because a coroutine can outlive the caller's statement;
// references to the prompt or token could dangle once it suspends.
QCoro::Task<Result> run(QObject* context, QString prompt, ModelProfile /*profile*/, CancelToken cancel)
{
    // The prompt is copied into the closure, so the blocking work does not refer to the
    // coroutine's own variables.
    auto pass = [prompt](const CancelToken& token) { return research(prompt, token); };
    Result result = co_await runBlocking(context, std::move(pass), std::move(cancel));
    co_return result;
}

} // namespace ResearchEngine
