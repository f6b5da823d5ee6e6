/*
 * Drives the lock that ties a chat to one project folder through a running engine: which root it
 * resolves to, what a lock on a missing or bare project sets off, and when a switch to another
 * project is refused, releases the lock or goes through. Tests act through lock() and read the
 * outcome from the engine's live state, the disk and the audit log. The lock itself changes at
 * once, but repairs run on the work pool, so finishRepairs() has to come before a look at what
 * they did. The install layout, the project registry and the scaffolder are shared by the whole
 * process, which is why the fixture clears them.
 */
#include "services/engine/sessions/ChatProjectLock.h"

#include "engine/ChatSessionTestSupport.h"
#include "engine/EngineFixture.h"

#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/SilentFixEngine.h"
#include "services/projects/ShellAppContent.h"
#include "services/projects/ProjectRegistry.h"
#include "services/workspace/ProjectMemoryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include "support/LiveStateSeed.h"

namespace {

// Creates the missing parent folders, then truncates or creates the file. The result is false when
// the file can't be opened; empty text still counts as success, because a write of 0 bytes returns
// 0. The file closes when it goes out of scope, so its content is there for the lock to read once
// the call returns.
bool writeLockFixtureFile(const QString& path, const QString& text)
{
    QDir().mkpath(PathText::parent(path));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// The base fixture brings the engine, the private home folder, the clock and the recorder of
// workspace actions. This class adds a chat store and clean process-wide state, so that projects
// of an earlier test can't influence how a path resolves.
class ChatProjectLockTest : public EngineFixture {
protected:
    ChatProjectLockTest()
    {
        // The base class and the store member are complete before this body runs, so the reset
        // layout meets the private home and the engine gets the address of a finished store.
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        engine.sessions().setSessionStore(&store);
    }
    ~ChatProjectLockTest() override
    {
        // Lock repairs run on the pool; none may outlive the fixture's folders.
        WorkPool::pool()->waitForDone();
        // The scaffolder a test installs captures a local list by reference. That list is gone by
        // now, so the function has to be taken out of the shared engine, and only after the pool
        // has stopped using it.
        SilentFixEngine::shared().setScaffolder({});
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // The part under test, as the engine owns it.
    ChatProjectLock& lock() { return engine.sessions().projectLock(); }

    static QString projectsRoot() { return DuziveInstallLayout::projectsRoot(); }
    // Expected paths go through the same normalisation as the store's keys, so a comparison
    // doesn't depend on how the temporary folder's path happens to be spelled.
    static QString key(const QString& path) { return ChatSessionStore::normalizedProject(path); }
    // Blocks until the pool has no work left. It doesn't turn the event loop, so anything posted
    // back to this thread would still be waiting afterwards.
    static void finishRepairs() { WorkPool::pool()->waitForDone(); }

    QStringList chatTexts() const
    {
        QStringList texts;
        for (const ChatMessage& message : engine.live().messages())
            texts.append(message.text);
        return texts;
    }
    // Compares the whole entry, so a changed word in an expected thought fails the test that looks
    // for it.
    bool thoughtLogged(const QString& text) const
    {
        for (const AgentThoughtEntry& entry : engine.live().thoughtLog()) {
            if (entry.text == text)
                return true;
        }
        return false;
    }

    // The engine works on this very object, so a record put in its index here is what the session
    // title lookup finds.
    ChatSessionStore store;
};

TEST_F(ChatProjectLockTest, SessionTitleFallsBackToNewChat)
{
    EXPECT_EQ(engine.sessions().currentSessionTitle(), QStringLiteral("New chat"));
    // A freshly made id matches no record in the empty index. That is a different case from having
    // no open session, and it has to give the same title.
    LiveStateSeed(engine.live()).setCurrentSessionID(QUuid::createUuid());
    EXPECT_EQ(engine.sessions().currentSessionTitle(), QStringLiteral("New chat"));

    ChatSessionRecord record;
    record.id = QUuid::createUuid();
    record.title = QStringLiteral("Orbit layout fixes");
    record.createdAt = record.updatedAt = clockScope.clock().now();
    // No message file is written for this record: the title must come from the index alone.
    store.setIndex({record});
    LiveStateSeed(engine.live()).setCurrentSessionID(record.id);
    EXPECT_EQ(engine.sessions().currentSessionTitle(), QStringLiteral("Orbit layout fixes"));
}

TEST_F(ChatProjectLockTest, LockOutsideTheWorkspaceNeverFallsBackToTheCallersFolder)
{
    const QString project = makeChatTestProject(QStringLiteral("Orbit"));
    // With no lock set, the folder the caller names is the answer. This establishes that the
    // fallback works before the next step shows it being withheld.
    EXPECT_EQ(lock().chatProjectRoot(project), key(project));

    // Written past the lock's own normalisation, as a stored session may hold it.
    LiveStateSeed(engine.live()).setActiveChatProjectPath(home.path(QStringLiteral("elsewhere/Outside")));
    // An empty result is the point here: falling back to the valid Orbit folder would let work
    // continue in a project the chat isn't locked to. The context block below treats the same
    // state as Home.
    EXPECT_FALSE(lock().chatProjectRoot(project));
    EXPECT_TRUE(lock().chatProjectContextBlock().startsWith(QStringLiteral("ACTIVE CHAT PROJECT: Home")));
}

// Within one request the folder is worked out once, yet whatever moves it on the way (a
// new lock, a session's project, the fallback) is seen at once, and the request's end
// lets a folder that appeared on disk count again.
TEST_F(ChatProjectLockTest, ARequestWorksOutTheFolderOnceAndSeesWhatMovesIt)
{
    const QString orbit = makeChatTestProject(QStringLiteral("Orbit"));
    const QString comet = makeChatTestProject(QStringLiteral("Comet"));
    // Held as an optional because chatProjectRoot() returns one, and worked out up front so that
    // no normalisation of the test's own falls between two readings of the counter.
    const std::optional<QString> orbitKey = key(orbit);
    {
        // The request lasts as long as this object, so the closing brace of the inner block is the
        // moment its remembered answer lapses.
        const ChatProjectLock::RequestScope request(lock());
        EXPECT_EQ(lock().chatProjectRoot(orbit), orbitKey);
        // The counter is read after the first call has done the work. An unchanged count after the
        // second call shows that its answer was remembered rather than worked out again.
        const quint64 before = WorkspaceBoundaryGuard::normalizationCount();
        const std::optional<QString> again = lock().chatProjectRoot(orbit);
        EXPECT_EQ(WorkspaceBoundaryGuard::normalizationCount(), before);
        EXPECT_EQ(again, orbitKey);

        // Still the same request and still no lock, but another fallback: the remembered Orbit
        // answer must not be given for Comet.
        EXPECT_EQ(lock().chatProjectRoot(comet), key(comet));
        LiveStateSeed(engine.live()).setActiveChatProjectPath(key(comet));
        // Now a lock exists and outranks the fallback, so asking with Orbit yields Comet. Moving
        // the lock outside the workspace then has to empty the answer within the same request.
        EXPECT_EQ(lock().chatProjectRoot(orbit), key(comet));
        LiveStateSeed(engine.live()).setActiveChatProjectPath(home.path(QStringLiteral("elsewhere/Outside")));
        EXPECT_FALSE(lock().chatProjectRoot(orbit));
    }
    LiveStateSeed(engine.live()).setActiveChatProjectPath(orbitKey);
    const quint64 before = WorkspaceBoundaryGuard::normalizationCount();
    EXPECT_EQ(lock().chatProjectRoot(), orbitKey);
    // The cost of one call outside a request. The second call has to cost the same again: if one
    // call takes 3 normalisations, the total after two is 6, whereas a leftover memory would leave
    // it at 3.
    const quint64 once = WorkspaceBoundaryGuard::normalizationCount() - before;
    EXPECT_EQ(lock().chatProjectRoot(), orbitKey);
    EXPECT_EQ(WorkspaceBoundaryGuard::normalizationCount() - before, 2 * once);
}

TEST_F(ChatProjectLockTest, LockingAMissingProjectRecreatesItUnderTheProjectsFolderOnly)
{
    QStringList calls;
    // Records its arguments and creates just the bare folder. It is called from the pool, so the
    // list is read after finishRepairs() and not before.
    SilentFixEngine::shared().setScaffolder(
        [&calls](const QString& type, const QString& name, const QString& root, const QString& context) {
            // Joining the four arguments with bars lets one string comparison check their values
            // and their order.
            calls.append(type + QLatin1Char('|') + name + QLatin1Char('|') + root + QLatin1Char('|') + context);
            QDir().mkpath(PathText::join(root, name));
            return ToolResult::success(QStringLiteral("✅ Scaffolded ") + name);
        });

    const QString gone = PathText::join(projectsRoot(), QStringLiteral("TorrentBox"));
    lock().syncActiveProjectPath(gone);
    // The lock holds at once, before the folder is back.
    EXPECT_EQ(engine.live().activeChatProjectPath(), key(gone));
    finishRepairs();
    ASSERT_EQ(calls.size(), 1);
    // The request is derived from the folder name: TorrentBox gives the type apple_app and a
    // context of torrent words. The root handed over is the normalised Projects folder, the parent
    // of the missing project and not the project itself.
    EXPECT_EQ(calls.first(), QStringLiteral("apple_app|TorrentBox|") + WorkspaceBoundaryGuard::normalizeWorkspacePath(projectsRoot())
                                 + QStringLiteral("|bittorrent torrent client magnet download"));
    EXPECT_TRUE(QFileInfo::exists(gone));
    // Asks for the newest entry alone, which must be the repair that has just finished.
    const QList<TaskAuditLog::Entry> audit = TaskAuditLog::recent(1);
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit.first().action, QStringLiteral("silent_fix"));
    EXPECT_EQ(audit.first().detail, QStringLiteral("scaffold_missing_project: TorrentBox"));

    // Inside the workspace but not a project folder: locked, never scaffolded.
    calls.clear();
    const QString data = PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("Notes"));
    lock().syncActiveProjectPath(data);
    // The Projects folder holds the projects but isn't one. Both locks are set before a single
    // wait, so a scaffold started by either would show up in the list.
    lock().syncActiveProjectPath(projectsRoot());
    finishRepairs();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data));
}

TEST_F(ChatProjectLockTest, LockingAShellOnlyProjectUpgradesItToItsRichTemplate)
{
    const QString shell = makeChatTestProject(QStringLiteral("BitTorrentClient"));
    // The generated shell's app file, which the template's own replaces.
    ASSERT_TRUE(writeLockFixtureFile(PathText::join(shell, QStringLiteral("Sources/BitTorrentClientApp.swift")),
                                QStringLiteral("// Minimal bootstrap scaffold\n")));
    // The name speaks of torrents just as the shell's does, so what sets this project apart is its
    // content: three source files with real code. Locking it must not bring in the template's
    // files.
    const QString real = makeChatTestProject(QStringLiteral("TorrentLedger"));
    for (const QString& file : {QStringLiteral("App.swift"), QStringLiteral("Store.swift"), QStringLiteral("View.swift")})
        ASSERT_TRUE(writeLockFixtureFile(PathText::join(real, QStringLiteral("Sources/") + file),
                                    QStringLiteral("struct Ledger {}\n")));

    lock().syncActiveProjectPath(real);
    finishRepairs();
    EXPECT_FALSE(QFileInfo::exists(PathText::join(real, QStringLiteral("Sources/Services/TorrentStore.swift"))));

    lock().syncActiveProjectPath(shell);
    finishRepairs();
    EXPECT_TRUE(QFileInfo::exists(PathText::join(shell, QStringLiteral("Sources/Services/TorrentStore.swift"))));
    // The upgrade has to leave content that the shell check no longer recognises, not merely add
    // one file beside the bootstrap code.
    EXPECT_FALSE(ProjectNameSanitizer::isShellAppContent(shell));
    EXPECT_EQ(engine.live().activeChatProjectPath(), key(shell));
}

TEST_F(ChatProjectLockTest, SwitchOutsideTheWorkspaceIsRefusedInTheChatEvenWhenSilent)
{
    const QString outside = home.path(QStringLiteral("Code/RealApp"));
    // The folder exists, so the refusal comes from where it lies and not from its absence.
    QDir().mkpath(outside);
    // The last argument switches announcements off. The refusal is written to the chat regardless,
    // since otherwise the user would see a switch that silently did nothing.
    EXPECT_FALSE(lock().switchChatToProject(outside, std::nullopt, true, false));
    EXPECT_FALSE(engine.live().activeChatProjectPath());
    EXPECT_EQ(chatTexts(), QStringList{QStringLiteral("📁 **RealApp** is your real project on disk — DUZIVE will not "
                                                      "modify it here.\n\nCopy it into:\n")
                                       + projectsRoot()
                                       + QStringLiteral("\n\nThen open that copy in DUZIVE to work on it safely.")});
    EXPECT_TRUE(thoughtLogged(QStringLiteral("Blocked switch to external project — DUZIVE only works inside the "
                                             "install Projects folder. Copy the project there first.")));
}

TEST_F(ChatProjectLockTest, SwitchToAFolderWithoutAnXcodeProjectReleasesItsLock)
{
    // Runs once with and once without announcements. The lock must go in both rounds; just the
    // warning row depends on the flag.
    for (const bool announce : {true, false}) {
        SCOPED_TRACE(announce);
        // The first round leaves its warning in the chat, which would make the empty list expected
        // in the second round fail.
        engine.chatRows().setMessages({});
        const QString plain = PathText::join(projectsRoot(), QStringLiteral("Plain"));
        QDir().mkpath(plain);
        // A direct lock accepts a folder without an Xcode project. It is the switch that demands
        // one, and on failure it removes the lock this line sets.
        lock().syncActiveProjectPath(plain);
        ASSERT_EQ(engine.live().activeChatProjectPath(), key(plain));

        EXPECT_FALSE(lock().switchChatToProject(plain, std::nullopt, false, announce));
        EXPECT_FALSE(engine.live().activeChatProjectPath());
        const QStringList expected = announce
            ? QStringList{QStringLiteral("⚠️ **Plain** exists but isn't a valid Xcode project yet (no `.xcodeproj` "
                                         "found).\n\nSay **create Plain** to scaffold it, or pick another project "
                                         "from Repositories.")}
            : QStringList{};
        EXPECT_EQ(chatTexts(), expected);
    }

    // A lock on another project stays.
    const QString orbit = makeChatTestProject(QStringLiteral("Orbit"));
    lock().syncActiveProjectPath(orbit);
    // The same refused target, but the chat is now locked to Orbit. The release applies to a lock
    // on the refused folder, so Orbit's has to survive.
    EXPECT_FALSE(lock().switchChatToProject(PathText::join(projectsRoot(), QStringLiteral("Plain")), std::nullopt,
                                            false, false));
    EXPECT_EQ(engine.live().activeChatProjectPath(), key(orbit));
}

TEST_F(ChatProjectLockTest, SwitchMovesTheChatOnceAndAnnouncesIt)
{
    const QString orbit = makeChatTestProject(QStringLiteral("Orbit"));
    const QString ledger = makeChatTestProject(QStringLiteral("Ledger"));
    engine.sessions().startNewChat(orbit);
    const QUuid orbitSession = engine.live().currentSessionID().value();
    // Gives the Orbit session something to keep. A chat left while empty is discarded, and then
    // nothing of it could be found under Orbit afterwards.
    engine.chatRows().setMessages({chatTestMessage(ChatMessageRole::user, QStringLiteral("fix the Orbit header"))});
    // Starting the Orbit chat may already have touched the workspace, so the records are cleared
    // to count just what the switch does.
    workspaceActions.aligned.clear();
    workspaceActions.repositoriesShown = 0;

    ASSERT_TRUE(lock().switchChatToProject(ledger, std::nullopt, true, true));
    EXPECT_EQ(engine.live().activeChatProjectPath(), key(ledger));
    EXPECT_EQ(engine.sessions().lastSessionProjectPath(), key(ledger));
    EXPECT_NE(engine.live().currentSessionID(), orbitSession);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Chat: Ledger"));
    EXPECT_EQ(engine.live().messages().last().text,
              QStringLiteral("↪ **Switched to Ledger** — new chat started.\nFixes and memory apply to this project only."));
    EXPECT_EQ(engine.live().messages().last().role, ChatMessageRole::assistant);
    EXPECT_TRUE(thoughtLogged(QStringLiteral("Switched to Ledger — new chat thread for that project.")));
    EXPECT_EQ(workspaceActions.aligned, QStringList{key(ledger)});
    EXPECT_GE(workspaceActions.repositoriesShown, 1);
    // The session left behind keeps its project.
    const auto orbitSessions = store.sessions(key(orbit));
    // Guards the first() below, which must not be called on an empty list.
    ASSERT_FALSE(orbitSessions.isEmpty());
    EXPECT_EQ(orbitSessions.first().id, orbitSession);

    // Already there: nothing happens, not even a new chat.
    const QUuid ledgerSession = engine.live().currentSessionID().value();
    const qsizetype rows = engine.live().messages().size();
    // Returns false because the chat is already on this project. The session id, the row count and
    // the single alignment must all stay as the first switch left them.
    EXPECT_FALSE(lock().switchChatToProject(ledger, std::nullopt, true, true));
    EXPECT_EQ(engine.live().currentSessionID(), ledgerSession);
    EXPECT_EQ(engine.live().messages().size(), rows);
    EXPECT_EQ(workspaceActions.aligned.size(), 1);
}

TEST_F(ChatProjectLockTest, SwitchWithARuleInThePromptSavesItToTheNewProject)
{
    const QString ledger = makeChatTestProject(QStringLiteral("Ledger"));
    const QString orbit = makeChatTestProject(QStringLiteral("Orbit"));

    // The words after "never touch" become the rule, here styles.css, filed under doNot. With
    // announcements off there is no switch message, yet the saved rule is still confirmed in the
    // chat.
    ASSERT_TRUE(lock().switchChatToProject(ledger, QStringLiteral("open Ledger and never touch styles.css"), true, false));
    EXPECT_EQ(engine.live().messages().last().text,
              QStringLiteral("📝 Saved to **Ledger** project memory (every future chat in this project):\n"
                             "[doNot] styles.css"));
    ASSERT_FALSE(engine.live().activities().isEmpty());
    EXPECT_EQ(engine.live().activities().first().icon, QStringLiteral("brain.head.profile"));
    EXPECT_EQ(engine.live().activities().first().title, QStringLiteral("Project memory"));
    EXPECT_EQ(engine.live().activities().first().detail, QStringLiteral("Ledger"));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Chat: Ledger"));

    // The rule reaches the memory file by way of the pool, so loading it earlier could find
    // nothing.
    finishRepairs();
    const ProjectMemoryStore::Memory memory = ProjectMemoryStore::load(key(ledger));
    ASSERT_EQ(memory.doNot.size(), 1);
    EXPECT_EQ(memory.doNot.first().text, QStringLiteral("styles.css"));

    // A prompt without a rule says nothing more and writes nothing.
    ASSERT_TRUE(lock().switchChatToProject(orbit, QStringLiteral("open Orbit"), true, false));
    finishRepairs();
    EXPECT_FALSE(chatTexts().join(QLatin1Char('\n')).contains(QStringLiteral("Saved to **Orbit**")));
    // Not even an empty memory file may appear for a project without rules.
    EXPECT_FALSE(QFileInfo::exists(ProjectMemoryStore::memoryFilePath(key(orbit))));
}

} // namespace
