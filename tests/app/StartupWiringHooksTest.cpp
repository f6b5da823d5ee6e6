#include "app/AppWorkspaceActions.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/StartupWiring.h"

#include "services/engine/AgentEngine.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "platform/Setting.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/RestartResumeStore.h"
#include "services/media/MediaStore.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/SyntaxLanguage.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Sets (or unsets) one environment variable for a scope.
class WiringEnvScope {
public:
    WiringEnvScope(const char* name, const std::optional<QByteArray>& value)
        : m_name(name)
        , m_saved(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~WiringEnvScope()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

struct OpenedCall {
    QString path;
    bool newChat = false;
};

class StartupWiringHooksTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        SubProjectStore::shared().setSubProjects({});
        // The chat side is recorded instead of switching sessions.
        workspace.onProjectOpened = [this](const QString& path, bool newChat) { opened.append({path, newChat}); };
    }
    void TearDown() override { DuziveInstallLayout::resetForTesting(); }

    QString projectFolder(const QString& relative)
    {
        const QString path = DuziveInstallLayout::projectsRoot() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }

    QString rootPath() const { return workspace.rootURL() ? workspace.rootURL()->toLocalFile() : QString(); }

    AppWorkspaceActions actions;
    AgentEngine agent;
    WorkspaceStore workspace;
    MediaStore media;
    QList<OpenedCall> opened;
};

TEST_F(StartupWiringHooksTest, OpenProjectTwiceKeepsOneActiveSubProjectAtTheFront)
{
    actions.bindOpenProject(workspace, agent);
    const QString other = projectFolder("Other");
    const QString pong = projectFolder("Pong");
    const QString normalizedPong = WorkspaceBoundaryGuard::normalizeWorkspacePath(pong);

    actions.openProject(other, false);
    actions.openProject(pong, true);
    actions.openProject(pong, false);

    const QList<SubProjectEntry> entries = SubProjectStore::shared().subProjects();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].path, normalizedPong);
    EXPECT_EQ(entries[0].name, "Pong");
    EXPECT_EQ(entries[0].type, "apple_app");
    EXPECT_EQ(entries[1].path, WorkspaceBoundaryGuard::normalizeWorkspacePath(other));
    ASSERT_TRUE(SubProjectStore::shared().activeSubProject());
    EXPECT_EQ(SubProjectStore::shared().activeSubProject()->path, normalizedPong);
    EXPECT_EQ(QDir::cleanPath(rootPath()), QDir::cleanPath(pong));
    // An idle engine lets the chat follow, with the caller's new-chat wish.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[1].newChat);
    EXPECT_FALSE(opened[2].newChat);
}

TEST_F(StartupWiringHooksTest, RequestsActOnlyOnceBoundAndWhileWhatTheyNeedIsThere)
{
    const QString pong = projectFolder("Pong");
    const MainPanel mainPanel = workspace.mainPanel();
    const QString root = rootPath();
    const auto askEverything = [&] {
        workspace.selectPanel(SidebarPanel::files);
        actions.fileMutated(pong + "/main.swift");
        actions.openProject(pong, true);
        actions.alignWorkspaceToChat(pong);
        actions.mediaGenerated(testHome.path("Media/a.png"), "image");
        actions.browserAction("http://127.0.0.1:9/page");
        actions.showCanvas(std::nullopt, QStringLiteral("print(1)"), QString());
        actions.showTerminal();
        actions.showRepositories();
    };
    const auto expectNothingDone = [&] {
        EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);
        EXPECT_EQ(workspace.mainPanel(), mainPanel);
        EXPECT_EQ(rootPath(), root);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(media.assets().isEmpty());
        EXPECT_TRUE(SubProjectStore::shared().subProjects().isEmpty());
    };

    askEverything();
    expectNothingDone();

    // The stores a request needs besides the workspace went away after its binding.
    {
        AgentEngine goneEngine;
        MediaStore goneMedia;
        actions.bindOpenProject(workspace, goneEngine);
        actions.bindMediaGenerated(workspace, goneMedia);
    }
    askEverything();
    expectNothingDone();

    // Only what is bound acts.
    actions.bindShowRepositories(workspace);
    askEverything();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);
    EXPECT_EQ(workspace.mainPanel(), mainPanel);
    EXPECT_EQ(rootPath(), root);
}

TEST_F(StartupWiringHooksTest, OpenProjectDuringARunLeavesTheChatAlone)
{
    actions.bindOpenProject(workspace, agent);
    const QString pong = projectFolder("Pong");
    agent.runStatusLine().setRunning(true);

    actions.openProject(pong, true);

    EXPECT_TRUE(opened.isEmpty()) << "neither resumed nor replaced";
    EXPECT_EQ(QDir::cleanPath(rootPath()), QDir::cleanPath(pong));
    ASSERT_TRUE(SubProjectStore::shared().activeSubProject());
    EXPECT_EQ(SubProjectStore::shared().activeSubProject()->name, "Pong");
}

TEST_F(StartupWiringHooksTest, OpenProjectPicksTheGamesPanelOnlyForACaseSensitiveGame)
{
    actions.bindOpenProject(workspace, agent);
    const struct {
        const char* folder;
        SidebarPanel panel;
    } cases[] = {
        {"MyGames/Pong", SidebarPanel::games},
        {"GameBox", SidebarPanel::games},
        {"mygames/pong", SidebarPanel::chats},
        {"GAMES/pong", SidebarPanel::chats},
        {"Notes", SidebarPanel::chats},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        workspace.selectPanel(SidebarPanel::files);
        actions.openProject(projectFolder(c.folder), false);
        EXPECT_EQ(workspace.sidebarPanel(), c.panel);
    }
}

TEST_F(StartupWiringHooksTest, GeneratedMediaIsOneSelectedAssetInTheSectionOfItsFolder)
{
    actions.bindMediaGenerated(workspace, media);
    const QString adult = testHome.path("Media/Adult/a.png");
    const QString lowerAdult = testHome.path("Media/adult/b.png");

    actions.mediaGenerated(adult, "image");
    actions.mediaGenerated(lowerAdult, "image");
    actions.mediaGenerated(adult, "image_upscale");

    ASSERT_EQ(media.assets().size(), 2);
    const MediaAsset& front = media.assets().first();
    EXPECT_EQ(front.path, adult);
    EXPECT_EQ(front.kind, "image_upscale");
    EXPECT_TRUE(front.isAdult);
    EXPECT_TRUE(front.prompt.isEmpty());
    EXPECT_EQ(media.selectedID(), front.id);
    EXPECT_EQ(media.section(), MediaLibrarySection::adult);
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::media);

    actions.mediaGenerated(lowerAdult, "image");
    EXPECT_EQ(media.section(), MediaLibrarySection::normal) << "a folder named adult in lower case is not the adult one";
    EXPECT_FALSE(media.assets().first().isAdult);
}

TEST_F(StartupWiringHooksTest, OpenMediaSelectsTheFileAddingItOnce)
{
    StartupWiring::installOpenMediaHook(workspace, media);
    const QString clip = testHome.path("Media/clip.mp4");
    workspace.onOpenMedia(clip);
    EXPECT_TRUE(media.assets().isEmpty()) << "no file, nothing to select";
    ASSERT_TRUE(writeTestFile(clip, "clip"));
    workspace.onOpenMedia(clip);
    workspace.onOpenMedia(clip);
    ASSERT_EQ(media.assets().size(), 1);
    EXPECT_EQ(media.assets().first().kind, "mp4");
    EXPECT_EQ(media.selectedID(), media.assets().first().id);
}

TEST_F(StartupWiringHooksTest, BrowserActionWithoutAnAddressOnlyShowsTheBrowser)
{
    actions.bindBrowserAction(workspace);
    const QString startURL = workspace.browserURL();
    const qint64 startToken = workspace.browserNavigateToken();

    actions.browserAction(QString());
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::browser);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::browser);
    EXPECT_EQ(workspace.browserURL(), startURL);
    EXPECT_EQ(workspace.browserNavigateToken(), startToken);

    workspace.selectPanel(SidebarPanel::chats);
    actions.browserAction("http://127.0.0.1:9/page");
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::browser);
    EXPECT_EQ(workspace.browserURL(), "http://127.0.0.1:9/page");
    EXPECT_EQ(workspace.browserNavigateToken(), startToken + 1);
}

TEST_F(StartupWiringHooksTest, CanvasLanguageIsTheGivenOneElseThePathsElsePlainText)
{
    actions.bindShowCanvas(workspace);
    const struct {
        const char* name;
        std::optional<QString> path;
        QString language;
        QString expected;
    } cases[] = {
        {"no path, no language", std::nullopt, QString(), QStringLiteral("Plain Text")},
        {"path only", QStringLiteral("/tmp/x/main.py"), QString(),
         label(syntaxLanguageFrom(QStringLiteral("/tmp/x/main.py")))},
        {"language wins", QStringLiteral("/tmp/x/main.py"), QStringLiteral("Rust"), QStringLiteral("Rust")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        workspace.setMainPanel(MainPanel::editor);
        actions.showCanvas(c.path, QStringLiteral("print(1)"), c.language);
        EXPECT_EQ(workspace.canvasPath(), c.path);
        EXPECT_EQ(workspace.canvasContent(), "print(1)");
        EXPECT_EQ(workspace.canvasLanguage(), c.expected);
        EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    }
}

TEST_F(StartupWiringHooksTest, AlignOpensTheFolderWithoutTellingTheChatAndShowsChats)
{
    actions.bindAlignWorkspaceToChat(workspace);
    actions.bindShowTerminal(workspace);
    actions.bindShowRepositories(workspace);
    const QString pong = projectFolder("Pong");

    actions.showTerminal();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    actions.alignWorkspaceToChat(pong);
    EXPECT_EQ(QDir::cleanPath(rootPath()), QDir::cleanPath(pong));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);

    workspace.selectPanel(SidebarPanel::files);
    actions.showRepositories();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);
}

TEST_F(StartupWiringHooksTest, RestartResumeReopensTheProjectAndQueuesThePromptOnce)
{
    const Setting<QByteArray> pending{"duzive.pendingRestartSession", QByteArray()};
    const QString pong = projectFolder("Pong");
    RestartResumeStore::PendingSession session;
    session.projectPath = pong;
    session.chatPrompt = QStringLiteral("add a score");
    session.taskTitle = QStringLiteral("Pong score");
    session.savedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    session.reason = QStringLiteral("saved main.cpp");
    pending.set(session.encode());

    {
        WiringEnvScope e2e("DUZIVE_E2E_PROMPT", QByteArray());
        StartupWiring::applyRestartResume(agent, workspace);
        EXPECT_TRUE(pending.stored()) << "the end-to-end run leaves it for the next launch";
    }
    StartupWiring::applyRestartResume(agent, workspace);
    EXPECT_FALSE(pending.stored());
    EXPECT_EQ(QDir::cleanPath(rootPath()), QDir::cleanPath(pong));
    EXPECT_TRUE(opened.isEmpty()) << "the chat is not switched";
    EXPECT_EQ(agent.live().queuedPrompt(), "add a score");
    EXPECT_EQ(agent.live().statusLine(), "Resumed — press ↩ to continue or edit prompt");
    ASSERT_FALSE(agent.live().liveActivityFeed().isEmpty());
    EXPECT_EQ(agent.live().liveActivityFeed().last().title, "Resumed after restart");
    EXPECT_EQ(agent.live().liveActivityFeed().last().detail, "Pong score");

    agent.chatPanel().keepQueuedPrompt(QString());
    StartupWiring::applyRestartResume(agent, workspace);
    EXPECT_TRUE(agent.live().queuedPrompt().isEmpty()) << "consumed once";
}

struct EndToEndRecord {
    QStringList calls;
    std::optional<QString> chatProject;
    QString prompt;
    std::optional<QString> sendRoot;
};

StartupWiring::EndToEndActions recordingEndToEnd(EndToEndRecord& record)
{
    StartupWiring::EndToEndActions actions;
    actions.startNewChat = [&record](const std::optional<QString>& project) {
        record.calls << "startNewChat";
        record.chatProject = project;
    };
    actions.send = [&record](const QString& prompt, const std::optional<QString>& root) {
        record.calls << "send";
        record.prompt = prompt;
        record.sendRoot = root;
    };
    return actions;
}

TEST_F(StartupWiringHooksTest, BlankEndToEndPromptSendsNothing)
{
    TestClock::Scope clock;
    WiringEnvScope prompt("DUZIVE_E2E_PROMPT", QByteArray(" \n\t "));
    WiringEnvScope project("DUZIVE_E2E_PROJECT", std::nullopt);
    EndToEndRecord record;
    QObject context;
    EXPECT_EQ(StartupWiring::scheduleEndToEndPrompt(&context, recordingEndToEnd(record)), nullptr);
    clock.clock().advance(std::chrono::seconds(5));
    EXPECT_TRUE(record.calls.isEmpty());
    EXPECT_FALSE(DuziveQuitCoordinator::shared().suppressConfirmation()) << "quitting still asks";
}

TEST_F(StartupWiringHooksTest, EndToEndPromptIsSentUntrimmedAfterTwoAndAHalfSecondsInANewChat)
{
    const struct {
        const char* name;
        std::optional<QByteArray> project;
        bool hasProject;
    } cases[] = {
        {"no project variable", std::nullopt, false},
        {"blank project", QByteArray("  \n"), false},
        {"project trimmed and normalised", QByteArray(" ~/DUZIVE/Projects/Pong/ \n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestClock::Scope clock;
        WiringEnvScope prompt("DUZIVE_E2E_PROMPT", QByteArray(" build a pong game "));
        WiringEnvScope project("DUZIVE_E2E_PROJECT", c.project);
        EndToEndRecord record;
        QObject context;
        const auto timer = StartupWiring::scheduleEndToEndPrompt(&context, recordingEndToEnd(record));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(DuziveQuitCoordinator::shared().suppressConfirmation());

        clock.clock().advance(std::chrono::milliseconds(2499));
        EXPECT_TRUE(record.calls.isEmpty());
        clock.clock().advance(std::chrono::milliseconds(1));
        EXPECT_EQ(record.calls, QStringList({"startNewChat", "send"}));
        EXPECT_EQ(record.prompt, " build a pong game ");
        const std::optional<QString> expected =
            c.hasProject ? std::optional<QString>(WorkspaceBoundaryGuard::normalizeWorkspacePath(
                               QStringLiteral("~/DUZIVE/Projects/Pong/")))
                         : std::nullopt;
        EXPECT_EQ(record.chatProject, expected);
        EXPECT_EQ(record.sendRoot, expected);
        if (expected) {
            EXPECT_FALSE(expected->endsWith('/'));
        }
    }
}

} // namespace
