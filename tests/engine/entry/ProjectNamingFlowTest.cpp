/*
 * Exercises the flow that turns a create request into a project folder, from the first prompt
 * through a possible name question to the scaffolded project and the chat's move into it. A
 * request enters through handleCreateProjectRequest or finishCreateProject; if the name is
 * unusable, the request is kept as the pending prompt and handlePendingProjectNameReply continues
 * it. Scaffolding finishes later, so a create call may return a marker and deliver its result
 * through the finished handler, which settled waits for. The tests compare that result with the
 * folders on disk, the chat rows, the activities and the recorded workspace openings.
 */
#include "services/engine/entry/RequestEntry.h"

#include "engine/ChatSessionTestSupport.h"
#include "engine/EngineFixture.h"
#include "support/EventLoopWait.h"

#include "platform/PathText.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/entry/ProjectNaming.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectRegistry.h"
#include "services/understanding/ProjectChatRouter.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

// A request long enough, and vague enough, that the engine must ask for a name first.
const QString kVagueCreateRequest = QStringLiteral(
    "please create a new app that keeps track of the little plants on my balcony and quietly reminds me when to "
    "water each one of them");

class ProjectNamingFlowTest : public EngineFixture {
protected:
    // The finished handler is installed once for the whole fixture and writes into the finished
    // member, where settled picks the result up.
    ProjectNamingFlowTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        store = std::make_unique<ChatSessionStore>();
        engine.sessions().setSessionStore(store.get());
        naming().setFinishedHandler([this](const QString& result) { finished = result; });
    }
    ~ProjectNamingFlowTest() override
    {
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    static QString projects() { return DuziveInstallLayout::projectsRoot(); }
    static QString projectPath(const QString& name) { return PathText::join(projects(), name); }
    // Gives an empty string for an empty chat, so a comparison fails with a readable message
    // instead of reading past the end.
    QString lastMessage() const { return engine.live().messages().isEmpty() ? QString() : engine.live().messages().last().text; }
    bool hasActivity(const QString& title) const
    {
        for (const AgentActivity& activity : engine.live().activities()) {
            if (activity.title == title)
                return true;
        }
        return false;
    }
    // Lists the folders directly under the projects root. A root that does not exist gives an
    // empty list too, so "nothing was created" needs no special case.
    QStringList projectFolders() const { return QDir(projects()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    ProjectNamingFlow& naming() { return engine.entry().naming(); }
    // The answer of a create operation, after the project it writes on the pool is there.
    QString settled(const std::optional<QString>& answer)
    {
        if (answer != ProjectNaming::kScaffoldingMarker)
            return answer.value_or(QStringLiteral("<none>"));
        // Drops the result of an earlier create in the same test, which would otherwise end the
        // wait at once. This relies on the handler being called from the event loop: a result
        // delivered before the create call returned would be erased here.
        finished.reset();
        EXPECT_TRUE(processEventsUntil([this] { return finished.has_value(); }));
        return finished.value_or(QStringLiteral("<none>"));
    }

    std::unique_ptr<ChatSessionStore> store;
    std::optional<QString> finished;
};

TEST_F(ProjectNamingFlowTest, VagueRequestAsksUntilAProperShortNameComes)
{
    EXPECT_EQ(settled(naming().handleCreateProjectRequest(kVagueCreateRequest)), ProjectNaming::kPendingNameMarker);
    EXPECT_EQ(naming().pendingPrompt(), kVagueCreateRequest);
    EXPECT_EQ(lastMessage(), ProjectNameSanitizer::nameQuestion());
    EXPECT_TRUE(hasActivity(QStringLiteral("Project name needed")));
    // Asking must come before any work on disk: while the question is open, no folder exists.
    EXPECT_TRUE(projectFolders().isEmpty());

    // 41 characters are refused even though the name inside is proper.
    const QString tooLong = QStringLiteral("TideTracker") + QString(30, QLatin1Char(' '));
    // Shows that sanitizing this text gives a usable name, so the refusal below can come only from
    // the length of the reply: 11 letters and 30 spaces, 41 characters.
    ASSERT_FALSE(ProjectNameSanitizer::isBrokenFolderName(ProjectNameSanitizer::sanitize(tooLong, kVagueCreateRequest)));
    EXPECT_EQ(settled(naming().handlePendingProjectNameReply(tooLong)), ProjectNaming::kPendingNameMarker);
    EXPECT_EQ(lastMessage(),
              QStringLiteral("That name is still too long or unclear. ") + ProjectNameSanitizer::nameQuestion());
    EXPECT_TRUE(hasActivity(QStringLiteral("Name still invalid")));
    // A refused reply does not replace the request; the next reply still completes the original
    // one.
    EXPECT_EQ(naming().pendingPrompt(), kVagueCreateRequest);
    EXPECT_TRUE(projectFolders().isEmpty());

    // 40 are accepted: the folder is made, opened, and the chat moves into it.
    const QString name = ProjectNameSanitizer::sanitize(tooLong.chopped(1), kVagueCreateRequest);
    // Dropping one space leaves 11 + 29 = 40 characters, which is accepted. The limit therefore
    // applies to the reply as typed, since trimming would make both replies 11 characters long.
    const QString path = projectPath(name);
    EXPECT_EQ(settled(naming().handlePendingProjectNameReply(tooLong.chopped(1))), path);
    // Success closes the question. If the prompt stayed pending, the next chat message would be
    // taken for another name.
    EXPECT_FALSE(naming().pendingPrompt());
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/project.yml")));
    // The flag is true for a project that was just scaffolded; for a reused folder it is false.
    EXPECT_EQ(workspaceActions.opened, (QList<std::pair<QString, bool>>{{path, true}}));
    // Both sides are normalized, so the comparison does not depend on how the path is spelled.
    EXPECT_EQ(ChatSessionStore::normalizedProject(engine.live().activeChatProjectPath()), ChatSessionStore::normalizedProject(path));
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("📁 **Created ") + name
                                         + QStringLiteral("** and switched chat + workspace here.\n\n✅ Scaffolded ")))
        << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().endsWith(QStringLiteral("not redesign unless you ask.")));
    EXPECT_TRUE(hasActivity(QStringLiteral("New project")));
}

TEST_F(ProjectNamingFlowTest, AcceptedReplyKeepsKindAndRootOfTheKeptRequest)
{
    // The kept request asks for a server in the Projects folder; the reply speaks of a
    // website on the desktop, which changes neither.
    // Generated projects are recorded while project discovery runs.
    ProjectDiscovery::discoveryPaused.set(false);
    // This text names the kind, python server, and gives no other location. It is the text that
    // must decide once the name arrives.
    const QString kept = QStringLiteral("create a new python server project for my tide readings");
    // A broken name keeps the request waiting for a proper one.
    ASSERT_EQ(settled(naming().finishCreateProject(QStringLiteral("BuildMeAnAppThatTracksTheTidesForMe"),
                                           QStringLiteral("apple_app"), projects(), kept)),
              ProjectNaming::kPendingNameMarker);
    ASSERT_EQ(naming().pendingPrompt(), kept);
    const QString reply = QStringLiteral("Desktop Website Tides");
    const QString name = ProjectNameSanitizer::sanitize(reply, kept);
    // Makes sure the reply yields a usable name; otherwise the flow would ask again and the test
    // would say nothing about kind or root.
    ASSERT_FALSE(ProjectNameSanitizer::isBrokenFolderName(name)) << name.toStdString();

    // The result lies under the projects root although the reply contains the word Desktop.
    EXPECT_EQ(settled(naming().handlePendingProjectNameReply(reply)), projectPath(name));
    const QList<ScaffoldedProject> recorded = ProjectRegistry::shared().projects();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first().path, projectPath(name));
    // Three sources disagree here: the first call passed apple_app, the reply says Website, and
    // the kept request says python server. The recorded type follows the kept request.
    EXPECT_EQ(recorded.first().type, QStringLiteral("python_server"));
}

TEST_F(ProjectNamingFlowTest, NoQuestionOpenMeansNoReply)
{
    // No answer at all, as opposed to the pending marker, tells the caller that this message was
    // not a project name and can be handled as ordinary chat.
    EXPECT_FALSE(naming().handlePendingProjectNameReply(QStringLiteral("TideTracker")));
    EXPECT_TRUE(engine.live().messages().isEmpty());
}

TEST_F(ProjectNamingFlowTest, NamedRequestCreatesAtOnce)
{
    const QString path = projectPath(QStringLiteral("TideTracker"));
    EXPECT_EQ(settled(naming().handleCreateProjectRequest(QStringLiteral("create a new app called TideTracker"))), path);
    EXPECT_FALSE(naming().pendingPrompt());
    // The source file takes its name from the project: TideTracker gives TideTrackerApp.swift.
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/Sources/TideTrackerApp.swift")));
    EXPECT_EQ(workspaceActions.opened, (QList<std::pair<QString, bool>>{{path, true}}));
}

TEST_F(ProjectNamingFlowTest, ExistingFolderIsReusedAndEmptyOneScaffolded)
{
    const QString existing = makeChatTestProject(QStringLiteral("Ledger"));
    EXPECT_EQ(settled(naming().finishCreateProject(QStringLiteral("Ledger"), QStringLiteral("apple_app"), projects(),
                                         QStringLiteral("make a ledger app"))),
              existing);
    // The missing description file proves that nothing was scaffolded over the existing project.
    EXPECT_FALSE(QFileInfo::exists(existing + QStringLiteral("/project.yml")));
    EXPECT_EQ(ChatSessionStore::normalizedProject(engine.live().activeChatProjectPath()),
              ChatSessionStore::normalizedProject(existing));
    EXPECT_EQ(lastMessage(), QStringLiteral("📁 **Ledger** already exists — switched to that project (no duplicate "
                                            "folder).\n\nSay **build** or **open in Xcode** to continue."));
    EXPECT_TRUE(hasActivity(QStringLiteral("Existing project")));

    // This folder exists but holds nothing, so existence alone must not count as a project to be
    // reused.
    const QString empty = projectPath(QStringLiteral("Harbor"));
    QDir().mkpath(empty);
    EXPECT_EQ(settled(naming().finishCreateProject(QStringLiteral("Harbor"), QStringLiteral("apple_app"), projects(),
                                         QStringLiteral("make a harbor app"))),
              empty);
    EXPECT_TRUE(QFileInfo::exists(empty + QStringLiteral("/project.yml")));
    // The recorder keeps both openings in order, which shows the difference between them: the
    // reused folder has false, the scaffolded one true.
    EXPECT_EQ(workspaceActions.opened, (QList<std::pair<QString, bool>>{{existing, false}, {empty, true}}));
}

TEST_F(ProjectNamingFlowTest, FailedScaffoldIsReportedAndTheChatStays)
{
    // Locks the chat to a real project first, so a failure that moved or unlocked the chat would
    // be visible.
    const QString locked = makeChatTestProject(QStringLiteral("Ledger"));
    engine.sessions().projectLock().syncActiveProjectPath(locked);
    // A plain file occupies the path where the folder should go, so the directory cannot be made.
    ASSERT_TRUE(writeTestFile(projectPath(QStringLiteral("Blocker")), "a file, not a folder"));

    struct Case {
        QString name;
        QString root;
    };
    for (const Case& c : {Case{QStringLiteral("Blocker"), projects()},
                          Case{QStringLiteral("Beach"), QStringLiteral("~/Desktop")}}) {
        // A failed create returns the same marker as an open question. The two differ in the
        // pending prompt, which stays empty after a failure, so the marker alone does not mean
        // that a name is expected.
        EXPECT_EQ(settled(naming().finishCreateProject(c.name, QStringLiteral("apple_app"), c.root, QStringLiteral("make it"))),
                  ProjectNaming::kPendingNameMarker);
        EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("❌ **Could not create ") + c.name
                                             + QStringLiteral("**\n\nError: ")))
            << lastMessage().toStdString();
        EXPECT_EQ(engine.live().activeChatProjectPath(), locked);
    }
    // The refused location must be left untouched: reporting an error after creating the folder
    // would not be enough.
    EXPECT_FALSE(QFileInfo::exists(home.path("home/Desktop/Beach")));
    EXPECT_TRUE(workspaceActions.opened.isEmpty());
    EXPECT_FALSE(naming().pendingPrompt());
    EXPECT_TRUE(hasActivity(QStringLiteral("Project not created")));
}

TEST_F(ProjectNamingFlowTest, BrokenNameAsksInsteadOfCreating)
{
    const QString broken = QStringLiteral("BuildMeAnAppThatTracksTheTidesForMe");
    ASSERT_TRUE(ProjectNameSanitizer::isBrokenFolderName(broken));
    // finishCreateProject checks the name itself, so callers that bypass
    // handleCreateProjectRequest get the same question.
    EXPECT_EQ(settled(naming().finishCreateProject(broken, QStringLiteral("apple_app"), projects(), QStringLiteral("the request"))),
              ProjectNaming::kPendingNameMarker);
    // The request is what is kept, not the rejected name, because the next reply supplies the
    // name.
    EXPECT_EQ(naming().pendingPrompt(), QStringLiteral("the request"));
    EXPECT_EQ(lastMessage(), ProjectNameSanitizer::nameQuestion());
    EXPECT_TRUE(hasActivity(QStringLiteral("Invalid project name")));
    EXPECT_TRUE(projectFolders().isEmpty());
}

TEST_F(ProjectNamingFlowTest, OtherRoutesAreLeftToTheirOwners)
{
    // Each would be a create request to the parser; the flow still declines it.
    const QStringList parsedButDeclined{
        QStringLiteral("create a new project called Starfall, a snake game"),
        QStringLiteral("fix the login screen and create a project called TideTracker"),
        QStringLiteral("create a project called TideTracker, the browser is stuck"),
        QStringLiteral("create an antivirus tab in the browser project called Shield"),
        QStringLiteral("create a voice recorder app"),
    };
    for (const QString& prompt : parsedButDeclined) {
        // Proves that the parser accepts the prompt, so the missing answer on the next check is
        // the flow's own decision. Without it, a stricter parser could make this test pass for the
        // wrong reason.
        ASSERT_TRUE(ProjectChatRouter::parseCreateProject(prompt)) << prompt.toStdString();
        EXPECT_FALSE(naming().handleCreateProjectRequest(prompt)) << prompt.toStdString();
    }
    for (const QString& prompt : {QStringLiteral("run the app"), QStringLiteral("just launch it")})
        EXPECT_FALSE(naming().handleCreateProjectRequest(prompt)) << prompt.toStdString();

    // Declining must leave no trace, since another route still has to answer the same prompt: no
    // row, no pending question, no folder.
    EXPECT_TRUE(engine.live().messages().isEmpty());
    EXPECT_FALSE(naming().pendingPrompt());
    EXPECT_TRUE(projectFolders().isEmpty());
}

TEST_F(ProjectNamingFlowTest, ReferencedProjectMovesTheChatOnlyWhenOpenable)
{
    // The search looks in the application-support Projects folder whatever the install.
    ProjectDiscovery::discoveryPaused.set(false);
    const QString root = ProjectDiscovery::duziveProjectsRoot();
    const QString ledger = PathText::join(root, QStringLiteral("Ledger"));
    // An Xcode project is a directory, so creating this path makes both the project folder and
    // something that can be opened in it.
    QDir().mkpath(ledger + QStringLiteral("/Ledger.xcodeproj"));
    // A project description without a generated Xcode project is found but not opened.
    ASSERT_TRUE(writeTestFile(PathText::join(root, QStringLiteral("Harbor/project.yml")), "name: Harbor"));

    // Two different reasons to stay: Harbor is found but has only a description, and Nowhere has
    // no folder at all. Neither may add a row to the chat.
    for (const QString& prompt : {QStringLiteral("work on Harbor"), QStringLiteral("work on Nowhere")}) {
        naming().routeChatToReferencedProject(prompt, std::nullopt);
        EXPECT_FALSE(engine.live().activeChatProjectPath()) << prompt.toStdString();
        EXPECT_TRUE(engine.live().messages().isEmpty()) << prompt.toStdString();
    }

    // The successful case comes last, because it locks the chat and the checks above need it
    // unlocked.
    naming().routeChatToReferencedProject(QStringLiteral("work on Ledger"), std::nullopt);
    EXPECT_EQ(ChatSessionStore::normalizedProject(engine.live().activeChatProjectPath()),
              ChatSessionStore::normalizedProject(ledger));
}

} // namespace
