// A game's page in the built-in browser: shown in the workspace's browser panel when the
// browser's library loads, refused with its reason (and the workspace left where it was)
// when it cannot run, as root. The Web 3D page shown there says so when Three.js cannot
// be reached.
#include "app/BrowserModule.h"
#include "app/BrowserModulePanelMaker.h"
#include "app/BuiltInGameBrowser.h"
#include "models/BrowserToolNames.h"
#include "services/games/GameScaffolder.h"
#include "services/tools/ToolRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"
#include "support/OwnProgramRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>

namespace {

// Runs `fn` on a worker, as the game studio's play and the agent's tools run, while the
// main thread serves the visits paid to it.
template <typename Fn>
auto onWorker(Fn fn)
{
    auto result = std::async(std::launch::async, std::move(fn));
    const bool ended = processEventsUntil(
        [&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(60));
    if (!ended)
        ADD_FAILURE() << "the worker did not end";
    return result.get();
}

QString showFromWorker(BuiltInGameBrowser& browser, const QString& url)
{
    return onWorker([&browser, url] { return browser.show(url, nullptr); });
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

constexpr const char* kPageRunVariable = "DUZIVE_GAME_BROWSER_PAGE_RUN";

} // namespace

TEST(BuiltInGameBrowser, AsRootItSaysWhyAndLeavesTheWorkspaceWhereItWas)
{
    BrowserModule module(QStringLiteral(DUZIVE_BROWSER_MODULE), [] { return true; });
    WorkspaceStore workspace;
    module.setShowBrowserWorkspace(workspace);
    workspace.selectPanel(SidebarPanel::games);
    BuiltInGameBrowser browser(module);

    EXPECT_EQ(showFromWorker(browser, QStringLiteral("http://127.0.0.1:9130/index.html")), BrowserModule::rootReason());
    EXPECT_EQ(workspace.mainPanel(), MainPanel::games);
    EXPECT_NE(workspace.browserURL(), QStringLiteral("http://127.0.0.1:9130/index.html"));
}

TEST(BuiltInGameBrowser, ThePageShowsInTheBrowserPanel)
{
    const OwnProgramRun run = runInOwnProgram(QStringLiteral("BuiltInGameBrowserPage.*"), kPageRunVariable);
    EXPECT_TRUE(run.passedOne()) << run.output.toStdString();
}

TEST(BuiltInGameBrowserPage, ThePageShowsInTheBrowserPanel)
{
    if (qEnvironmentVariableIsEmpty(kPageRunVariable))
        GTEST_SKIP() << "runs in a program of its own, started by the test of the same name";
    // A Web 3D game whose Three.js host does not answer: a loopback port nobody listens on.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(GameScaffolder::scaffold("web_3d", "Orbit", "space walk", folder.path()).text.startsWith("✅"));
    const QString game = folder.filePath("Orbit");
    int closedPort = 0;
    {
        const FakeHttpServer gone;
        closedPort = gone.port();
    }
    QByteArray page = fileBytes(game + "/index.html");
    ASSERT_TRUE(page.contains("https://cdn.jsdelivr.net/npm/three@"));
    page.replace("https://cdn.jsdelivr.net", "http://127.0.0.1:" + QByteArray::number(closedPort));
    FakeHttpServer server;
    FakeHttpServer::Reply html;
    html.body = page;
    html.contentType = "text/html; charset=utf-8";
    server.setReply("GET", "/index.html", html);
    FakeHttpServer::Reply script;
    script.body = fileBytes(game + "/game.js");
    script.contentType = "text/javascript; charset=utf-8";
    server.setReply("GET", "/game.js", script);
    const QString url = server.baseUrl() + "/index.html";

    // The tests tell the loader they do not run as root (the engine's sandbox is off here).
    BrowserModule module(QStringLiteral(DUZIVE_BROWSER_MODULE), [] { return false; });
    WorkspaceStore workspace;
    workspace.selectPanel(SidebarPanel::games);
    BuiltInGameBrowser browser(module);
    EXPECT_EQ(showFromWorker(browser, url), QStringLiteral("the main window is not open."));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::games);

    // The window's browser panel, as the centre column makes it.
    module.setShowBrowserWorkspace(workspace);
    CenterPanelRequest request;
    request.panel = MainPanel::browser;
    std::unique_ptr<QWidget> panel(BrowserModulePanelMaker(module).make(request, workspace, nullptr));
    ASSERT_NE(panel, nullptr);
    panel->resize(800, 600);
    panel->show();

    EXPECT_EQ(showFromWorker(browser, url), QString());
    EXPECT_EQ(workspace.mainPanel(), MainPanel::browser);
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::browser);
    EXPECT_EQ(workspace.browserURL(), url);

    // The page loaded in the panel, and tells the player why the game cannot start.
    ToolRegistry registry;
    module.registerToolHandlers(registry);
    const ToolExecutor::ToolHandler query = registry.handler(QString(BrowserTools::browserQuery));
    ASSERT_TRUE(static_cast<bool>(query));
    auto textOf = [&query](const QString& selector) {
        return onWorker([query, selector] {
            ToolExecutor::ToolCall call;
            call.name = QString(BrowserTools::browserQuery);
            call.args = ToolExecutor::ToolArgs{{QStringLiteral("selector"), selector}};
            return query(call).text;
        });
    };
    const QString says = "Three.js could not be loaded from cdn.jsdelivr.net: this Web 3D game needs the network to start.";
    EXPECT_TRUE(processEventsUntil([&] { return textOf("#error").contains(says); }, std::chrono::seconds(30)))
        << textOf("#error").toStdString();
    EXPECT_TRUE(textOf("#overlay").contains("Needs the network")) << textOf("#overlay").toStdString();
    EXPECT_FALSE(server.requests("GET", "/game.js").isEmpty());
}
