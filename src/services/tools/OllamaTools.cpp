#include "services/tools/OllamaTools.h"

#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <initializer_list>

namespace OllamaTools {

namespace {

enum class Kind { S, N };
constexpr Kind S = Kind::S;
constexpr Kind N = Kind::N;

struct Property {
    const char* key;
    Kind kind;
};

struct Tool {
    const char* name;
    const char* description; // UTF-8: some hold an em dash or an arrow
    std::initializer_list<Property> properties;
    std::initializer_list<const char*> required;
};

// The two property schemas. Every property of the catalogue shares one of these two
// objects rather than holding a dictionary of its own.
QJsonObject propertySchema(const char* type)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}};
}

const QJsonObject& s()
{
    static const QJsonObject schema = propertySchema("string");
    return schema;
}

const QJsonObject& n()
{
    static const QJsonObject schema = propertySchema("integer");
    return schema;
}

QJsonObject entry(const Tool& tool)
{
    QJsonObject properties;
    for (const Property& property : tool.properties)
        properties.insert(QString::fromLatin1(property.key), property.kind == Kind::S ? s() : n());
    QJsonArray required;
    for (const char* key : tool.required)
        required.append(QString::fromLatin1(key));
    const QJsonObject parameters{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("required"), required},
    };
    const QJsonObject function{
        {QStringLiteral("name"), QString::fromLatin1(tool.name)},
        {QStringLiteral("description"), QString::fromUtf8(tool.description)},
        {QStringLiteral("parameters"), parameters},
    };
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("function")}, {QStringLiteral("function"), function}};
}

QJsonArray buildCatalogue()
{
    // clang-format off
    const Tool tools[] = {
        // Files, shell and code search
        {"run_terminal", "Run zsh on Mac", {{"command", S}, {"cwd", S}}, {"command"}},
        {"read_file", "Read file", {{"path", S}, {"max_lines", N}}, {"path"}},
        {"write_file", "Write/create file", {{"path", S}, {"content", S}}, {"path", "content"}},
        {"edit_file", "Replace text in file",
         {{"path", S}, {"old_string", S}, {"new_string", S}}, {"path", "old_string", "new_string"}},
        {"list_directory", "List directory", {{"path", S}}, {"path"}},
        {"create_directory", "Create directory", {{"path", S}}, {"path"}},
        {"delete_path", "Delete file or folder", {{"path", S}}, {"path"}},
        {"search_files", "Search codebase — semantic (Ollama embeddings) with grep fallback; mode=keyword for grep only",
         {{"query", S}, {"path", S}, {"max_results", N}, {"mode", S}}, {"query"}},
        {"semantic_search", "Vector/semantic codebase search (Ollama embeddings)",
         {{"query", S}, {"path", S}, {"max_results", N}}, {"query"}},
        {"codebase_search", "Alias for semantic_search", {{"query", S}, {"path", S}, {"max_results", N}}, {"query"}},
        {"reindex_codebase", "Rebuild semantic embedding index for project folder", {{"path", S}}, {}},
        // MCP servers, pull requests and SSH
        {"mcp_list_tools", "List configured MCP stdio servers and their tools", {}, {}},
        {"mcp_call_tool", "Call MCP tool on stdio server",
         {{"server", S}, {"tool", S}, {"arguments_json", S}}, {"server", "tool"}},
        {"review_pull_request", "Automated pull request review in the manner of a code-review bot, through the GitHub CLI (gh)",
         {{"pull_request", S}, {"pr", S}, {"number", S}, {"path", S}}, {}},
        {"ssh_run", "Run command over SSH",
         {{"host", S}, {"user", S}, {"command", S}, {"identity_file", S}}, {"host", "user", "command"}},
        // Files, shell and code search (continued)
        {"glob_files", "Find files by glob", {{"pattern", S}, {"path", S}}, {"pattern"}},
        {"index_repo", "Structured repo file index: extensions, key paths, project signals (discovery)",
         {{"path", S}, {"max_files", N}}, {}},
        // Projects, Xcode and Mac apps
        {"scaffold_project", "Create full project: apple_app, python_server, cpp_app, arduino, html_site, shell_script, admin_panel, drone_server",
         {{"project_type", S}, {"name", S}, {"path", S}}, {"project_type", "name"}},
        {"build_project", "Build/compile project (swift, python, cpp, shell)",
         {{"project_type", S}, {"path", S}}, {"project_type", "path"}},
        {"run_project_tests", "Run tests + comment audit after build (Max mode quality gate)",
         {{"project_type", S}, {"path", S}}, {"path"}},
        {"open_item", "Open any local file/folder/app/archive (.app .dmg .tar.gz .zip .ino .xcodeproj etc) with macOS open. Optional application name.",
         {{"path", S}, {"application", S}}, {"path"}},
        {"open_xcode", "Open local Xcode project in Xcode app (path or query like tone generator). Never use browser_navigate for file://",
         {{"path", S}, {"query", S}}, {}},
        {"xcode_run", "Open Xcode, build scheme, launch .app or trigger Product → Run. Fix signing first if needed.",
         {{"path", S}, {"query", S}}, {}},
        {"xcode_fix_signing", "Detect/fix code signing — sets DEVELOPMENT_TEAM in project.yml and pbxproj, runs xcodegen",
         {{"path", S}, {"team_id", S}, {"development_team", S}}, {}},
        {"fix_web_browser", "Fix WKWebView browser stuck/blank — navigation delegate, entitlements, URL reload",
         {{"path", S}}, {"path"}},
        {"xcode_parse_build_log", "Parse xcodebuild log into errors and warnings for automated fix loop",
         {{"log", S}, {"output", S}}, {}},
        {"launch_mac_app", "Launch the built macOS .app after build_project (DerivedData Release/Debug). User asked open app when done.",
         {{"path", S}}, {"path"}},
        // Images, media and games
        {"analyze_image", "Google Gemini Vision — describe photo, read text/OCR, analyze image",
         {{"path", S}, {"question", S}, {"prompt", S}}, {"path"}},
        {"generate_image", "AI image via SD WebUI. Args: size_preset (small|normal|huge), target_mb, format (jpeg|png|webp), speed (quick|fast|slow)",
         {{"prompt", S}, {"style", S}, {"checkpoint", S}, {"save_path", S}, {"width", N}, {"height", N}, {"size_preset", S}, {"target_mb", N}, {"format", S}, {"speed", S}}, {"prompt"}},
        {"generate_video", "AI video MP4",
         {{"prompt", S}, {"style", S}, {"save_path", S}, {"seconds", N}}, {"prompt"}},
        {"generate_3d", "3D model GLB or reference", {{"prompt", S}, {"style", S}, {"save_path", S}}, {"prompt"}},
        {"create_story_video", "Full story video: AI images + voice narration + subtitles (e.g. the life of Ada Lovelace, documentary)",
         {{"topic", S}, {"title", S}, {"save_dir", S}}, {"topic"}},
        {"scaffold_3d_game", "AI Game Studio: full 3D game project",
         {{"engine", S}, {"name", S}, {"genre", S}, {"path", S}}, {"engine", "name"}},
        {"build_game", "Run/play 3D game project", {{"engine", S}, {"path", S}}, {"engine", "path"}},
        {"add_game_level", "Add level JSON to game",
         {{"game_path", S}, {"level_name", S}, {"description", S}}, {"game_path", "level_name"}},
        // Documentation and the Windows port
        {"generate_project_pdf", "Full architecture PDF: server, web, code, shell, tree, file excerpts",
         {{"path", S}, {"save_path", S}, {"doc_type", S}}, {}},
        {"generate_project_docs", "Generate markdown docs for project tree/features", {{"path", S}}, {"path"}},
        {"deploy_windows_port", "Generate Windows MAUI scaffold and installer scripts under Windows/",
         {{"path", S}}, {"path"}},
        {"build_windows_project", "Run Windows scaffold build script (dotnet build fallback on macOS)",
         {{"path", S}}, {"path"}},
        {"run_windows_project", "Run Windows scaffold app (windows target or macOS fallback target)",
         {{"path", S}}, {"path"}},
        {"stop_windows_project", "Stop active Windows run command launched from Duzive", {}, {}},
        {"build_windows_setup", "Build professional Windows installer using Inno Setup/NSIS scripts",
         {{"path", S}}, {"path"}},
        // Devices, network and calculation
        {"generate_stl", "3D printable STL from dimensions (box 20x30x10mm, cylinder radius 5 height 20)",
         {{"description", S}, {"save_path", S}}, {"description"}},
        {"scan_network", "Scan LAN: ARP, mDNS, ping sweep for ESP/router/devices", {{"subnet", S}}, {}},
        {"list_serial_ports", "List USB serial ports for ESP/Arduino", {}, {}},
        {"serial_write", "Send command/data over USB serial to ESP/Arduino",
         {{"port", S}, {"data", S}, {"baud", N}}, {"port", "data"}},
        {"serial_read", "Read USB serial response", {{"port", S}, {"baud", N}, {"seconds", N}}, {"port"}},
        {"http_device", "HTTP GET/POST to ESP/smart device (turn on light, read sensor)",
         {{"url", S}, {"method", S}, {"body", S}}, {"url"}},
        {"probe_device", "Probe ESP/device common endpoints /status /light/on", {{"host", S}}, {"host"}},
        {"scaffold_mock_server", "Local mock API server to duplicate LAN responses",
         {{"name", S}, {"port", N}, {"routes_json", S}}, {}},
        {"mars_mission_plan", "Mars rover launch windows, Hohmann transfer time, mission timeline",
         {{"year", N}}, {}},
        {"compute", "Math/engineering calculation via Python", {{"expression", S}}, {"expression"}},
        // Built-in browser
        {"browser_navigate", "Open URL in built-in browser (user sees it)", {{"url", S}}, {"url"}},
        {"browser_snapshot", "Read current page: inputs, buttons, text for automation", {}, {}},
        {"browser_fill", "Fill input field on page", {{"selector", S}, {"value", S}}, {"selector", "value"}},
        {"browser_click", "Click button or link", {{"selector", S}, {"text", S}}, {}},
        {"browser_press", "Press keyboard key on page", {{"key", S}}, {"key"}},
        {"browser_wait", "Wait for page to load", {{"seconds", N}}, {}},
        {"browser_inspect", "DevTools inspect element: HTML, CSS, box model, attributes",
         {{"selector", S}, {"text", S}}, {}},
        {"browser_audit", "Full page audit: JS errors, broken images, network failures, performance", {}, {}},
        {"browser_query", "DOM querySelectorAll with sizes and HTML", {{"selector", S}}, {"selector"}},
        {"browser_measure", "Viewport and page layout metrics", {}, {}},
        {"browser_fix_suggest", "Audit + Max-mode repair workflow for website errors", {}, {}},
        // Server operations and web search
        {"install_cron", "Add cron job on Mac", {{"schedule", S}, {"command", S}, {"label", S}}, {"command"}},
        {"list_cron", "List crontab", {}, {}},
        {"scaffold_web_spider", "Python site spider/crawler", {{"name", S}, {"url", S}, {"max_pages", N}}, {"url"}},
        {"check_apache", "Test Apache config local or via SSH", {{"host", S}, {"user", S}, {"identity_file", S}}, {}},
        {"firewall_status", "UFW/iptables/pf firewall status", {{"host", S}, {"user", S}, {"identity_file", S}}, {}},
        {"deploy_web_fix", "SCP file to server and reload web server",
         {{"path", S}, {"host", S}, {"remote_path", S}, {"user", S}, {"identity_file", S}}, {"path", "host", "remote_path"}},
        {"web_search", "Search the live web (DuckDuckGo + wttr.in weather). Use for news, weather, prices, sports, facts, current events.",
         {{"query", S}, {"q", S}}, {}},
    };
    // clang-format on
    QJsonArray catalogue;
    for (const Tool& tool : tools)
        catalogue.append(entry(tool));
    return catalogue;
}

// The build subset, walked out of the catalogue so that it keeps the catalogue's order
// (not the set's) and the very entries the catalogue holds.
QJsonArray buildSubset()
{
    QJsonArray subset;
    for (const QJsonValue& value : definitions()) {
        const QJsonValue function = value.toObject().value(QLatin1String("function"));
        const QJsonValue name = function.toObject().value(QLatin1String("name"));
        if (function.isObject() && name.isString() && buildToolNames().contains(name.toString()))
            subset.append(value);
    }
    return subset;
}

struct ProgrammingTaskHook {
    QMutex mutex;
    ProgrammingTaskTest test;
};

ProgrammingTaskHook& hook()
{
    static ProgrammingTaskHook instance;
    return instance;
}

} // namespace

const QJsonArray& definitions()
{
    static const QJsonArray catalogue = buildCatalogue();
    return catalogue;
}

const QSet<QString>& buildToolNames()
{
    static const QSet<QString> names{
        QStringLiteral("read_file"),       QStringLiteral("write_file"),        QStringLiteral("edit_file"),
        QStringLiteral("list_directory"),  QStringLiteral("create_directory"),  QStringLiteral("delete_path"),
        QStringLiteral("run_terminal"),    QStringLiteral("search_files"),      QStringLiteral("glob_files"),
        QStringLiteral("build_project"),   QStringLiteral("run_project_tests"), QStringLiteral("open_xcode"),
        QStringLiteral("xcode_run"),       QStringLiteral("xcode_fix_signing"), QStringLiteral("launch_mac_app"),
    };
    return names;
}

QJsonArray definitions(const QString& prompt)
{
    ProgrammingTaskTest test;
    {
        QMutexLocker lock(&hook().mutex);
        test = hook().test;
    }
    if (!test || !test(prompt))
        return definitions();
    static const QJsonArray subset = buildSubset();
    return subset;
}

void setProgrammingTaskTest(ProgrammingTaskTest test)
{
    QMutexLocker lock(&hook().mutex);
    hook().test = std::move(test);
}

} // namespace OllamaTools
