// The browser's library as the program loads it on first use: the library built beside
// `duzive`, loaded into this program, which is linked the way `duzive` is; and the words
// the panel and the tools give when the library cannot be loaded.
#include "app/BrowserModule.h"
#include "app/BrowserModulePanelMaker.h"
#include "models/BrowserToolNames.h"
#include "services/foundation/InstallFolderBuilder.h"
#include "services/foundation/ProgramModules.h"
#include "services/tools/ToolRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"
#include "support/OwnProgramRun.h"
#include "views/browser/BrowserModuleInterface.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Before the web engine starts: it runs here without a GPU, and as root its sandbox
// cannot start. The program refuses root instead; the tests that start the real engine
// tell the loader it does not run as root. The shared OpenGL context it asks for is left
// to the loader, as in the program.
const bool kEngineEnvironment = [] {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

const QLatin1StringView kToolNames[] = {
    BrowserTools::browserNavigate, BrowserTools::browserSnapshot, BrowserTools::browserClick,
    BrowserTools::browserFill,     BrowserTools::browserPress,    BrowserTools::browserWait,
    BrowserTools::browserInspect,  BrowserTools::browserAudit,    BrowserTools::browserQuery,
    BrowserTools::browserMeasure,  BrowserTools::browserFixSuggest,
};

// Runs one tool call through the registry on a worker thread, as the dispatcher does,
// while the main thread serves the hops onto it.
ToolResult callOnWorker(ToolRegistry& registry, const QString& name, const ToolExecutor::ToolArgs& args)
{
    const ToolExecutor::ToolHandler handler = registry.handler(name);
    if (!handler)
        return ToolResult{false, QStringLiteral("no handler for ") + name, {}};
    std::future<ToolResult> result = std::async(std::launch::async, [handler, name, args] {
        ToolExecutor::ToolCall call;
        call.name = name;
        call.args = args;
        return handler(call);
    });
    const bool ended = processEventsUntil(
        [&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(60));
    if (!ended)
        ADD_FAILURE() << "the tool call did not end";
    return result.get();
}

CenterPanelRequest panelRequest(MainPanel panel)
{
    CenterPanelRequest request;
    request.panel = panel;
    return request;
}

bool isBrowserView(QWidget* widget)
{
    return widget && QByteArray(widget->metaObject()->className()) == "BrowserView";
}

bool notRoot()
{
    return false;
}

// The panel says why the browser is missing, and a browser tool answers the same reason.
void expectReportedWhereUsed(BrowserModule& module)
{
    WorkspaceStore workspace;
    std::unique_ptr<QWidget> panel(
        BrowserModulePanelMaker(module).make(panelRequest(MainPanel::browser), workspace, nullptr));
    auto* label = qobject_cast<QLabel*>(panel.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("The browser could not be loaded: ") + module.error());

    ToolRegistry registry;
    module.registerToolHandlers(registry);
    const ToolResult result = callOnWorker(registry, QString(BrowserTools::browserSnapshot), ToolExecutor::ToolArgs{});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, QStringLiteral("Error: the browser could not be loaded: ") + module.error());
}

} // namespace

TEST(BrowserModule, TheBuiltLibraryLoadsWithEverySeam)
{
    BrowserModule module(QStringLiteral(DUZIVE_BROWSER_MODULE), notRoot);
    const BrowserModuleInterface* seams = module.load();
    ASSERT_NE(seams, nullptr) << module.error().toStdString();
    EXPECT_EQ(seams->version, BrowserModuleInterface::kVersion);
    for (const QLatin1StringView name : kToolNames)
        EXPECT_TRUE(static_cast<bool>(seams->toolHandler(QString(name)))) << QString(name).toStdString();
    EXPECT_FALSE(static_cast<bool>(seams->toolHandler(QStringLiteral("read_file"))));
    EXPECT_EQ(module.load(), seams) << "loaded once";
    EXPECT_TRUE(module.error().isEmpty());
}

// The web engine frees some objects of a closed page through a base without a virtual
// destructor, which the sanitized build reports (at the latest when the program ends, as
// the engine closes the pages left open); the browser's own tests run with that check
// off, and so does the test of a real page here, in a run of this program of its own.
constexpr const char* kPageRunVariable = "DUZIVE_BROWSER_MODULE_PAGE_RUN";

TEST(BrowserModule, ThePanelAndTheToolsDriveOneRealPageThroughTheLibrary)
{
    const OwnProgramRun run = runInOwnProgram(QStringLiteral("BrowserModulePage.*"), kPageRunVariable);
    EXPECT_TRUE(run.passedOne()) << run.output.toStdString();
}

// The panel and a tool call from a worker load the library, the page the agent's tool
// loads shows in the panel, and the workspace given before the load learns the address.
TEST(BrowserModulePage, ThePanelAndTheToolsDriveOneRealPageThroughTheLibrary)
{
    if (qEnvironmentVariableIsEmpty(kPageRunVariable))
        GTEST_SKIP() << "runs in a program of its own, started by the test of the same name";
    FakeHttpServer server;
    FakeHttpServer::Reply page;
    page.body = "<html><head><title>Lazy</title></head><body><h1 id='hello'>Loaded late</h1></body></html>";
    page.contentType = "text/html; charset=utf-8";
    server.setReply(QStringLiteral("GET"), QStringLiteral("/page"), page);
    const QString address = server.baseUrl() + QStringLiteral("/page");

    BrowserModule module(QStringLiteral(DUZIVE_BROWSER_MODULE), notRoot);
    WorkspaceStore workspace;
    module.setShowBrowserWorkspace(workspace);
    ToolRegistry registry;
    module.registerToolHandlers(registry);
    for (const QLatin1StringView name : kToolNames)
        EXPECT_TRUE(static_cast<bool>(registry.handler(QString(name)))) << QString(name).toStdString();

    BrowserModulePanelMaker maker(module);
    EXPECT_EQ(maker.make(panelRequest(MainPanel::editor), workspace, nullptr), nullptr) << "only the browser panel";
    std::unique_ptr<QWidget> panel(maker.make(panelRequest(MainPanel::browser), workspace, nullptr));
    ASSERT_TRUE(isBrowserView(panel.get())) << module.error().toStdString();
    panel->resize(800, 600);
    panel->show();

    const ToolResult navigated =
        callOnWorker(registry, QString(BrowserTools::browserNavigate), ToolExecutor::ToolArgs{{QStringLiteral("url"), address}});
    EXPECT_TRUE(navigated.ok) << navigated.text.toStdString();
    EXPECT_EQ(navigated.text, QStringLiteral("Loaded ") + address);
    EXPECT_EQ(workspace.browserURL(), address) << "the show-browser hook reached the workspace";

    const ToolResult query = callOnWorker(registry, QString(BrowserTools::browserQuery),
                                                        ToolExecutor::ToolArgs{{QStringLiteral("selector"), QStringLiteral("h1")}});
    EXPECT_TRUE(query.text.contains(QLatin1String("Loaded late"))) << query.text.toStdString();
}

TEST(BrowserModule, ALibraryThatCannotBeLoadedIsReportedWhereTheBrowserIsUsed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notALibrary = folder.filePath(QStringLiteral("not-a-library.so"));
    {
        QFile file(notALibrary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an ELF file\n");
    }
    // A real library without the browser's entry point: Qt's own core library.
    const QString withoutEntry =
        QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath)).filePath(QStringLiteral("libQt6Core.so.6"));
    ASSERT_TRUE(QFileInfo(withoutEntry).isFile()) << withoutEntry.toStdString();

    struct Case {
        const char* name;
        QString path;
        QString reasonContains;
    };
    const Case cases[] = {
        {"missing", folder.filePath(QLatin1String(ProgramModules::kBrowserModule)),
         QStringLiteral("is missing; reinstall DUZIVE.")},
        {"not a library", notALibrary, QStringLiteral("not-a-library.so")},
        {"no entry point", withoutEntry, QStringLiteral("has no entry point duzive_browser_module")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserModule module(c.path, notRoot);
        EXPECT_EQ(module.load(), nullptr);
        EXPECT_TRUE(module.error().contains(c.reasonContains)) << module.error().toStdString();
        EXPECT_TRUE(module.error().contains(c.path)) << module.error().toStdString();
        expectReportedWhereUsed(module);
    }
}

// The web engine ends the whole process when it cannot start: as root (its sandbox) and
// without its helper program. Both are found before the library loads, this program goes
// on, and the panel and the tools say why and what to do.
TEST(BrowserModule, AWebEngineThatCannotStartIsRefusedBeforeTheLibraryLoads)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missingHelper = folder.filePath(QStringLiteral("QtWebEngineProcess"));
    struct Case {
        const char* name;
        bool root;
        QString helperPath; // empty: where Qt keeps it
        QString reasonContains;
    };
    const Case cases[] = {
        {"root", true, {}, QStringLiteral("does not run as root: its web engine needs its sandbox, which refuses the "
                                          "root user. Quit DUZIVE and start it again as an ordinary user")},
        {"helper program missing", false, missingHelper, QStringLiteral("\"%1\" is missing").arg(missingHelper)},
    };
    const QByteArray savedHelper = qgetenv("QTWEBENGINE_PROCESS_PATH");
    const bool hadHelper = qEnvironmentVariableIsSet("QTWEBENGINE_PROCESS_PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.helperPath.isEmpty())
            qunsetenv("QTWEBENGINE_PROCESS_PATH");
        else
            qputenv("QTWEBENGINE_PROCESS_PATH", c.helperPath.toLocal8Bit());
        BrowserModule module(QStringLiteral(DUZIVE_BROWSER_MODULE), [root = c.root] { return root; });
        EXPECT_EQ(module.load(), nullptr);
        EXPECT_TRUE(module.error().contains(c.reasonContains)) << module.error().toStdString();
        expectReportedWhereUsed(module);
        EXPECT_EQ(module.load(), nullptr) << "refused once, refused again";
    }
    if (hadHelper)
        qputenv("QTWEBENGINE_PROCESS_PATH", savedHelper);
    else
        qunsetenv("QTWEBENGINE_PROCESS_PATH");
}

// The self-install copies the libraries beside the executable with it (the browser's and
// the media library), and nothing else of a build folder.
TEST(BrowserModule, TheInstallCopyCarriesTheLibraryBesideTheExecutable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString build = folder.filePath(QStringLiteral("build"));
    ASSERT_TRUE(QDir().mkpath(build));
    const QStringList built = QStringList{QStringLiteral("duzive"), QStringLiteral("CMakeCache.txt")}
        + ProgramModules::fileNames();
    for (const QString& name : built) {
        QFile file(QDir(build).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    const InstallFolderBuilder::Source source{build, QDir(build).filePath(QStringLiteral("duzive")),
                                              QStringLiteral("1.0")};
    const QString bundle = folder.filePath(QStringLiteral("DUZIVE.app"));
    const tl::expected<void, QString> copied = InstallFolderBuilder::copyApplication(source, bundle);
    ASSERT_TRUE(copied) << copied.error().toStdString();
    EXPECT_EQ(QDir(bundle).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("duzive"), QString(QLatin1String(ProgramModules::kBrowserModule)),
                           QString(QLatin1String(ProgramModules::kMediaModule))}));
}
