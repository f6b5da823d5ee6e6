// The fixed search queries of each research category. Most carry a site filter so that
// the hits come from the kind of source the row wants (code, questions, vendor docs…).

#include "services/chat/ResearchEngine.h"

#include <initializer_list>
#include <utility>

namespace {

// The domain behind each kind of site a query is aimed at.
enum class ResearchSite {
    // Marks a query that searches the whole web: its domain is empty, so researchQuery() sends the
    // words without a filter.
    none,
    codeHost,
    qa,
    // Kept apart from `qa` because the two live on different domains: a filter on one does not
    // bring hits from the other.
    qaNetwork,
    forum,
    appleDocs,
    windowsDocs,
    blogPlatform,
    devCommunity,
    techNews,
    webDocs,
    // The name is general but the domain is the Swift forum, so a row aimed here needs words that
    // make sense for Swift.
    languageForum,
    chromium,
    tauri,
    personalBlog,
    video,
    godot,
    unity,
    unrealForum,
    gameDevCommunity,
    treeSitter,
    owasp,
};

// Gives the bare host, without scheme or path, in the form a "site:" filter takes. An empty result
// is a valid answer, and researchQuery() reads it as "no filter". A new enumerator needs its own
// case here: without one it ends at the last return, and its rows go out unfiltered with no error.
QString researchSiteDomain(ResearchSite site)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a kind of site added above but forgotten here.
    switch (site) {
    case ResearchSite::none: return {};
    case ResearchSite::codeHost: return QStringLiteral("github.com");
    case ResearchSite::qa: return QStringLiteral("stackoverflow.com");
    case ResearchSite::qaNetwork: return QStringLiteral("stackexchange.com");
    case ResearchSite::forum: return QStringLiteral("reddit.com");
    case ResearchSite::appleDocs: return QStringLiteral("developer.apple.com");
    case ResearchSite::windowsDocs: return QStringLiteral("learn.microsoft.com");
    case ResearchSite::blogPlatform: return QStringLiteral("medium.com");
    case ResearchSite::devCommunity: return QStringLiteral("dev.to");
    case ResearchSite::techNews: return QStringLiteral("news.ycombinator.com");
    case ResearchSite::webDocs: return QStringLiteral("developer.mozilla.org");
    case ResearchSite::languageForum: return QStringLiteral("forums.swift.org");
    case ResearchSite::chromium: return QStringLiteral("chromium.org");
    case ResearchSite::tauri: return QStringLiteral("tauri.app");
    case ResearchSite::personalBlog: return QStringLiteral("nshipster.com");
    case ResearchSite::video: return QStringLiteral("youtube.com");
    case ResearchSite::godot: return QStringLiteral("godotengine.org");
    case ResearchSite::unity: return QStringLiteral("unity.com");
    case ResearchSite::unrealForum: return QStringLiteral("forums.unrealengine.com");
    case ResearchSite::gameDevCommunity: return QStringLiteral("gamedev.net");
    // A host of its own under github.io, which the github.com filter of `codeHost` does not cover.
    case ResearchSite::treeSitter: return QStringLiteral("tree-sitter.github.io");
    case ResearchSite::owasp: return QStringLiteral("owasp.org");
    }
    // Reached only by a value that has no case above. It gives the same answer as `none`, so such
    // a query still runs, just without a filter.
    return {};
}

// Builds the text of one query. The words are used as they come, neither quoted nor escaped, so an
// operator written in a row would reach the search as an operator.
QString researchQuery(ResearchSite site, const QString& terms)
{
    const QString domain = researchSiteDomain(site);
    // For `tauri` and "architecture system webview" this gives "site:tauri.app architecture system
    // webview"; for `none` the words come back unchanged. The single space after the domain ends
    // the filter, and without it the first word would become part of the host.
    return domain.isEmpty() ? terms : QStringLiteral("site:") + domain + QLatin1Char(' ') + terms;
}

using ResearchRow = std::pair<ResearchSite, const char*>;

// Turns a table of rows into queries, one for each row and in the same order, with no check for
// duplicates. The row array lives only for the length of the call, which is enough because every
// query is a string of its own by the time this returns.
QStringList researchQueryList(std::initializer_list<ResearchRow> rows)
{
    QStringList queries;
    for (const ResearchRow& row : rows)
        queries.append(researchQuery(row.first, QString::fromUtf8(row.second)));
    return queries;
}

} // namespace

namespace ResearchEngine {

// The category alone picks the list, so equal categories give equal queries. The comparisons below
// are exact and case-sensitive: "ide" finds its list, while "IDE" would fall through to the
// general one at the end.
QStringList searchQueries(const QString& /*prompt*/, const QString& category)
{
    using S = ResearchSite;
    // Each branch returns its own complete list and no two test the same name, so the order of the
    // branches does not affect the result.
    if (category == QLatin1String("web_browser")) {
        // Row order matters: the pass asks from the top and stops once it has enough hits, so the
        // lower rows may never be sent. A site may appear more than once with different words, as
        // `codeHost` does here. The two unfiltered rows stand last.
        return researchQueryList({
            {S::codeHost, "WKWebView multi-tab browser SwiftUI"},
            {S::qa, "WKWebView tabs navigation SwiftUI"},
            {S::forum, "macOS browser app WKWebView tabs"},
            {S::appleDocs, "WKWebView documentation navigation"},
            {S::windowsDocs, "WebView2 multi-tab browser architecture"},
            {S::blogPlatform, "build embedded browser app architecture"},
            {S::devCommunity, "Electron vs Tauri vs native WebView comparison"},
            {S::techNews, "Electron Tauri native browser shell"},
            {S::webDocs, "MDN browser history bookmarks navigation"},
            {S::qaNetwork, "WebView navigation delegate bookmarks"},
            {S::languageForum, "WKWebView SwiftUI representable"},
            {S::codeHost, "WebView2 tabs example C#"},
            {S::qa, "WebView2 vs Electron embedded browser"},
            {S::chromium, "CEF embedded browser framework"},
            {S::tauri, "architecture system webview"},
            {S::forum, "Arc browser UX tabs sidebar design"},
            {S::personalBlog, "webview tutorial embedded browser"},
            {S::video, "build web browser app WKWebView tutorial"},
            {S::none, "CEF vs WebKit vs WebView2 embedded browser comparison 2024"},
            {S::none, "professional browser app SwiftUI tabs URL bar bookmarks"},
        });
    }
    // These rows mix general sources with the sites of particular engines; the engine names in the
    // last two rows are plain search words, not filters.
    if (category == QLatin1String("game_engine")) {
        return researchQueryList({
            {S::codeHost, "Swift SpriteKit game engine template"},
            {S::qa, "SpriteKit vs SceneKit game architecture"},
            {S::forum, "indie game engine macOS Swift"},
            {S::appleDocs, "SpriteKit game development guide"},
            {S::godot, "architecture ECS game design"},
            {S::unity, "2D game engine architecture"},
            {S::blogPlatform, "build game engine from scratch"},
            {S::devCommunity, "ECS entity component system game engine"},
            {S::techNews, "indie game engine discussion"},
            {S::qa, "game loop architecture fixed timestep"},
            {S::codeHost, "godot engine architecture"},
            {S::forum, "2D game engine HTML5 Canvas vs native"},
            {S::qaNetwork, "game physics collision detection"},
            {S::unrealForum, "game engine subsystem design"},
            {S::gameDevCommunity, "game engine architecture patterns"},
            {S::video, "indie game development engine tutorial"},
            {S::none, "Swift SpriteKit vs Unity vs Godot 2D comparison"},
            {S::none, "game engine architecture ECS vs OOP best practices"},
        });
    }
    // `codeHost` appears three times, once for each of three different editor approaches.
    if (category == QLatin1String("ide")) {
        return researchQueryList({
            {S::codeHost, "SwiftUI code editor syntax highlighting"},
            {S::qa, "NSTextView syntax highlighting Swift"},
            {S::forum, "build IDE macOS Swift code editor"},
            {S::appleDocs, "NSTextView text editing architecture"},
            {S::codeHost, "Monaco editor embedded IDE"},
            {S::codeHost, "CodeMirror syntax highlighting"},
            {S::blogPlatform, "build code editor app architecture"},
            {S::devCommunity, "embedded code editor WebView vs native"},
            {S::qa, "Monaco vs CodeMirror comparison"},
            {S::techNews, "build your own IDE"},
            {S::qaNetwork, "LSP language server protocol IDE"},
            {S::forum, "VS Code extension architecture"},
            {S::languageForum, "SwiftUI TextEditor limitations"},
            {S::treeSitter, "syntax parsing architecture"},
            {S::video, "build code editor app tutorial"},
            {S::none, "SwiftUI code editor syntax highlighting architecture"},
            {S::none, "Monaco editor vs CodeMirror embedded IDE comparison"},
        });
    }
    // The shortest of the lists, with eleven rows.
    if (category == QLatin1String("audio_tuner")) {
        return researchQueryList({
            {S::codeHost, "AVAudioEngine pitch detection guitar tuner Swift"},
            {S::qa, "AVAudioEngine frequency detection SwiftUI"},
            {S::appleDocs, "AVAudioEngine audio tap real-time"},
            {S::forum, "macOS guitar tuner app SwiftUI"},
            {S::languageForum, "AVFoundation pitch detection"},
            {S::codeHost, "AudioKit tuner example Swift"},
            {S::blogPlatform, "build guitar tuner iOS macOS Swift"},
            {S::qa, "autocorrelation pitch detection Swift"},
            {S::appleDocs, "AVAudioSession microphone permission macOS"},
            {S::none, "guitar tuner app AVAudioEngine SwiftUI chromatic strobe"},
            {S::none, "professional guitar tuner pitch detection algorithm comparison"},
        });
    }
    // `appleDocs` is asked twice in a row, since its two subjects are searched separately instead
    // of being joined in one narrower query.
    if (category == QLatin1String("security")) {
        return researchQueryList({
            {S::codeHost, "macOS security app XPC sandbox"},
            {S::qa, "macOS antivirus XPC architecture"},
            {S::forum, "macOS security suite app development"},
            {S::appleDocs, "App Sandbox security guide"},
            {S::appleDocs, "XPC services macOS"},
            {S::windowsDocs, "Windows Defender API architecture"},
            {S::blogPlatform, "antivirus engine design patterns"},
            {S::devCommunity, "macOS endpoint security framework"},
            {S::qa, "macOS EndpointSecurity API"},
            {S::techNews, "antivirus software architecture"},
            {S::codeHost, "macOS EndpointSecurity monitor"},
            {S::qaNetwork, "macOS code signing notarization security"},
            {S::forum, "build security app Swift macOS"},
            {S::owasp, "application security architecture"},
            {S::video, "macOS security app development tutorial"},
            {S::none, "macOS security app architecture XPC sandbox antivirus"},
            {S::none, "antivirus engine design macOS Swift endpoint security"},
        });
    }

    // Every other category: one list around the category's own words.
    QString topic = category;
    // Category names join their words with underscores, which would otherwise reach the search as
    // one word: "photo_editor" becomes "photo editor". The change is made on a copy, so the
    // caller's category keeps its form.
    topic.replace(QLatin1Char('_'), QLatin1Char(' '));
    // The words placed before and after the topic. Nothing is added between the parts when they
    // are joined, so a lead that is not empty ends with a space and a tail begins with one.
    struct TopicRow {
        ResearchSite site;
        const char* lead;
        const char* tail;
    };
    // Built once and shared by later calls: the rows hold only a site and pointers to literals,
    // and nothing of the current topic.
    static const TopicRow rows[] = {
        {S::codeHost, "", " macOS SwiftUI app"},
        {S::qa, "", " SwiftUI architecture"},
        {S::forum, "", " app build macOS"},
        {S::appleDocs, "", " SwiftUI guide"},
        {S::blogPlatform, "", " app architecture best practices"},
        {S::devCommunity, "", " production app stack"},
        {S::techNews, "", " app development"},
        {S::qaNetwork, "", " macOS app design"},
        {S::languageForum, "", " SwiftUI"},
        {S::codeHost, "", " open source example"},
        {S::qa, "", " best practices 2024"},
        {S::forum, "r/swift ", " project"},
        {S::video, "", " app development tutorial"},
        {S::none, "", " macOS SwiftUI architecture best practices"},
        {S::none, "", " production app stack comparison"},
        {S::none, "enterprise ", " app design patterns"},
    };
    QStringList queries;
    // With the category "app", the first row gives "site:github.com app macOS SwiftUI app", the
    // `forum` row with a lead gives "site:reddit.com r/swift app project", and the last gives
    // "enterprise app app design patterns" with no filter.
    for (const TopicRow& row : rows)
        queries.append(researchQuery(row.site, QString::fromUtf8(row.lead) + topic + QString::fromUtf8(row.tail)));
    return queries;
}

} // namespace ResearchEngine
