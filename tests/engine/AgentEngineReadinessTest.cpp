/*
 * Exercises three parts of the engine in a private home: the answer to an "is Orbit ready?"
 * question, the route diagnostics log, and the choice of a workable project path. The readiness
 * tests build project folders on disk, install hooks that pair the real project finder with a
 * fixed audit verdict, put the question to the engine, and read the outcome back from its live
 * state and the fixture's recorders. Install layout, project registry, hooks, log path and
 * environment variable are process-wide, so the fixtures reset what they touch to keep one test
 * from steering the next.
 */
#include "EngineFixture.h"

#include "ChatSessionTestSupport.h"

#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "services/ai/RouteLog.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/entry/RouteDiagnostics.h"
#include "services/engine/sessions/WorkableProjectPath.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectReadiness.h"
#include "services/projects/ProjectRegistry.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Readiness questions answered in a private home: the real project finder looks under
// the install's Projects folder, and the smoke audit's verdict is the test's.
class AgentEngineReadinessTest : public EngineFixture {
protected:
    AgentEngineReadinessTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        // The engine gets a bare pointer to a member of this class. The store is already built
        // when this body runs, but it is destroyed before the base's engine, so engine calls that
        // need the session belong in the test body.
        engine.setSessionStore(&store);
        setAudit(true);
    }
    ~AgentEngineReadinessTest() override
    {
        // The chat lock repairs its folder on the pool; none may outlive the home.
        WorkPool::pool()->waitForDone();
        // These resets come after the wait, so no pool task is running while the shared hooks,
        // registry and layout are replaced. The default-constructed hooks drop the verdict
        // captured for this test.
        ProjectBuildStatus::setReadinessHooks({});
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // Replaces the whole process-wide hook set, so a test may call it again to change the verdict
    // between two questions. True reports no issues; false reports the single issue "placeholder
    // views".
    static void setAudit(bool functional)
    {
        ProjectBuildStatus::ReadinessHooks hooks;
        hooks.findProject = [](const QString& name) { return LocalIntentRouter::findProject(name); };
        // The folder argument is ignored, so one verdict holds for whichever project is asked
        // about. The Comet case relies on this: its audit passes, yet the answer is still "in
        // progress".
        hooks.audit = [functional](const QString&) {
            return ProjectBuildStatus::ReadinessHooks::Audit{
                functional, functional ? QStringList() : QStringList{QStringLiteral("placeholder views")}};
        };
        ProjectBuildStatus::setReadinessHooks(hooks);
    }

    // A project folder with a Sources folder and, when asked, an Xcode project.
    static QString makeProject(const QString& name, bool withXcodeProject)
    {
        const QString folder = PathText::join(DuziveInstallLayout::projectsRoot(), name);
        // mkpath also creates the missing parents, the projects root among them, and succeeds when
        // the folder is already there.
        QDir().mkpath(folder + QStringLiteral("/Sources"));
        // The Xcode project is just an empty directory with the right suffix: "Orbit" gives
        // Orbit/Orbit.xcodeproj. With a passing audit that is enough for a "ready" answer, so its
        // content plays no part in these tests.
        if (withXcodeProject)
            QDir().mkpath(folder + QStringLiteral("/") + name + QStringLiteral(".xcodeproj"));
        return folder;
    }

    // Message texts in chat order. After one question in an emptied chat, index 0 is the question
    // and index 1 the reply.
    QStringList rows() const
    {
        QStringList texts;
        for (const ChatMessage& message : engine.live().messages())
            texts.append(message.text);
        return texts;
    }
    // Titles of one kind in trace order. Comparing the result with a one-element list therefore
    // checks the wording and also that no second event of that kind was recorded.
    QStringList traceTitles(AgentTraceEventKind kind) const
    {
        QStringList titles;
        for (const AgentTraceEvent& event : engine.live().traceEvents()) {
            if (event.kind == kind)
                titles.append(event.title);
        }
        return titles;
    }

    ChatSessionStore store;
};

TEST_F(AgentEngineReadinessTest, AnswersFromTheDiskAndLocksTheChatOnlyToAFoundProject)
{
    const QString root = DuziveInstallLayout::projectsRoot();
    const QString orbit = makeProject(QStringLiteral("Orbit"), true);
    const QString comet = makeProject(QStringLiteral("Comet"), false);
    struct Case {
        const char* prompt;
        bool functional;
        const char* status;
        const char* diagnosis;
        const char* nextStep;
        const char* replyStart;
        QString lockedTo; // empty: the chat stays unlocked
    };
    // Orbit appears twice with opposite verdicts: the answer changes but the lock does not,
    // because the lock depends on the folder being found and not on its readiness. Nebula has no
    // folder, so it must leave the chat unlocked.
    const Case cases[] = {
        {"is Orbit ready?", true, "Orbit is ready", "Orbit is ready — Xcode project and build look good",
         "Tell user the project is ready", "Yes — **Orbit** is ready.\n\n", orbit},
        {"is Orbit ready?", false, "Orbit in progress", "Orbit exists but still needs a build or fixes",
         "Suggest: build or fix Orbit — not starting Ruvev Odiz", "Not quite yet — **Orbit** exists", orbit},
        // Sources alone is a project in progress, whatever the audit says.
        {"is Comet ready?", true, "Comet in progress", "Comet exists but still needs a build or fixes",
         "Suggest: build or fix Comet — not starting Ruvev Odiz", "Not quite yet — **Comet** exists", comet},
        {"is Nebula ready?", true, "Project not found",
         "No Nebula folder found — won't loop Ruvev Odiz on a missing project",
         "Ask user to say **create Nebula** or pick a project from Repositories",
         "Not yet — I don't see **Nebula** on this Mac.", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // All cases share one engine. Without emptying the chat the row count would grow past 2,
        // and without releasing the lock the Nebula case would still see Comet's path.
        engine.live().setMessages({});
        engine.syncActiveProjectPath(std::nullopt);
        // The recorders are emptied after the lock is released, so anything that step records is
        // not counted for the question that follows.
        workspaceActions.aligned.clear();
        hostServices.pushes = 0;
        setAudit(c.functional);

        engine.handleProjectReadinessQuestion(QString::fromUtf8(c.prompt), std::nullopt);

        EXPECT_EQ(engine.live().statusLine(), QString::fromUtf8(c.status));
        // The next lines index into the rows, so a wrong count has to stop the test here.
        ASSERT_EQ(rows().size(), 2);
        EXPECT_EQ(rows()[0], QString::fromUtf8(c.prompt));
        EXPECT_TRUE(rows()[1].startsWith(QString::fromUtf8(c.replyStart))) << rows()[1].toStdString();
        // The loop does not clear the trace itself, so from the second case on these one-element
        // lists also show that only the current question's events remain.
        EXPECT_EQ(traceTitles(AgentTraceEventKind::investigation),
                  QStringList{"Checking whether the project exists and is build-ready"});
        EXPECT_EQ(traceTitles(AgentTraceEventKind::diagnosis), QStringList{QString::fromUtf8(c.diagnosis)});
        EXPECT_EQ(traceTitles(AgentTraceEventKind::nextStep), QStringList{QString::fromUtf8(c.nextStep)});
        EXPECT_EQ(traceTitles(AgentTraceEventKind::grep), QStringList{"Scanned project folders"});
        ASSERT_FALSE(engine.live().activities().isEmpty());
        EXPECT_EQ(engine.live().activities().first().title, "Project status");
        EXPECT_EQ(engine.live().activities().first().icon, "magnifyingglass");
        // The compact status keeps the wording from the start of the check, while the status line
        // above already holds the answer.
        EXPECT_EQ(engine.live().compactLiveStatus(), "Checking project status…");
        if (c.lockedTo.isEmpty()) {
            EXPECT_FALSE(engine.live().activeChatProjectPath());
            EXPECT_TRUE(workspaceActions.aligned.isEmpty());
            EXPECT_TRUE(rows()[1].contains("Looked under: `" + root + "`"));
        } else {
            // The engine keeps the locked path in the store's normalized form, whereas the
            // workspace action receives the folder as it was built. Hence the two different
            // comparisons.
            EXPECT_EQ(engine.live().activeChatProjectPath(), ChatSessionStore::normalizedProject(c.lockedTo));
            EXPECT_EQ(workspaceActions.aligned, QStringList{c.lockedTo});
        }
        // Never a run: no busy flags, no clock left ticking.
        EXPECT_FALSE(engine.live().isRunning());
        EXPECT_FALSE(engine.runs().foregroundBusy());
        EXPECT_FALSE(engine.trace().thoughtHeaderTimerRunning());
        EXPECT_GE(hostServices.pushes, 1);
    }
}

// Complements the Nebula case above, which starts unlocked: a project that is not found neither
// moves nor clears a lock the chat already has.
TEST_F(AgentEngineReadinessTest, ALockedChatStaysWhenTheAskedProjectIsMissing)
{
    const QString orbit = makeProject(QStringLiteral("Orbit"), true);
    engine.syncActiveProjectPath(orbit);
    engine.handleProjectReadinessQuestion(QStringLiteral("is Nebula ready?"), std::nullopt);
    EXPECT_EQ(engine.live().statusLine(), "Project not found");
    EXPECT_EQ(engine.live().activeChatProjectPath(), ChatSessionStore::normalizedProject(orbit));
}

TEST_F(AgentEngineReadinessTest, TypoNoticesAreNotesOnly)
{
    makeProject(QStringLiteral("Orbit"), true);
    engine.handleProjectReadinessQuestion(QStringLiteral("is the wbe browser ready?"), std::nullopt);
    const QStringList diagnoses = traceTitles(AgentTraceEventKind::diagnosis);
    ASSERT_FALSE(diagnoses.isEmpty());
    // The typo note has to come before any other diagnosis, which is why the first entry is
    // checked and not the whole list.
    EXPECT_EQ(diagnoses.first(), "Typo likely — treating \"wbe\" as \"web browser\"");
    EXPECT_FALSE(diagnoses.contains("Corrected typos before checking project status"));
    // The chat shows the question as it was typed; the reading of "wbe" as "web browser" lives in
    // the trace only.
    EXPECT_EQ(rows().first(), "is the wbe browser ready?");
}

// A ready project that the question asks to open: the answer waits for the open, which
// cannot succeed on this system, and then says so.
TEST_F(AgentEngineReadinessTest, OpeningAReadyProjectInXcodeAnswersAfterTheOpenAndReportsItsFailure)
{
    const QString orbit = makeProject(QStringLiteral("Orbit"), true);
    engine.handleProjectReadinessQuestion(QStringLiteral("is Orbit ready? open it in xcode"), std::nullopt);

    EXPECT_EQ(engine.live().statusLine(), "Opening Orbit in Xcode…");
    // When the call returns, only the question is in the chat. The reply is added later from the
    // event loop, once the open has finished.
    EXPECT_EQ(rows(), QStringList{"is Orbit ready? open it in xcode"});

    // The status line is the signal that the open has ended. Polling it lets the test go on as
    // soon as it changes; after 20 seconds the loop gives up and the next expectation fails on the
    // unchanged text.
    const QDeadlineTimer deadline(20'000);
    while (engine.live().statusLine() == QStringLiteral("Opening Orbit in Xcode…") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    EXPECT_EQ(engine.live().statusLine(), "Could not open in Xcode");
    ASSERT_EQ(rows().size(), 2);
    // A failed open does not alter the readiness verdict, so the reply still starts with the
    // "ready" text and merely lacks the sentence about having opened it.
    EXPECT_TRUE(rows()[1].startsWith("Yes — **Orbit** is ready.\n\n")) << rows()[1].toStdString();
    EXPECT_FALSE(rows()[1].contains("Opened in Xcode."));
    ASSERT_FALSE(engine.live().activities().isEmpty());
    EXPECT_EQ(engine.live().activities().first().title, "Open failed");
    // The chat is locked to Orbit although the open failed, since finding the project is what
    // counts.
    EXPECT_EQ(engine.live().activeChatProjectPath(), ChatSessionStore::normalizedProject(orbit));
    EXPECT_EQ(workspaceActions.aligned, QStringList{orbit});
    EXPECT_FALSE(engine.trace().thoughtHeaderTimerRunning());
}

// ---- route diagnostics -------------------------------------------------------------

class AgentEngineRouteDiagTest : public EngineFixture {
protected:
    AgentEngineRouteDiagTest() { RouteLog::setDiagnosticsPath(file); }
    ~AgentEngineRouteDiagTest() override
    {
        // Both the variable and the path outlive the fixture, so they are cleared here for
        // whichever test runs next.
        qunsetenv(RouteLog::kEnvironmentVariable);
        RouteLog::setDiagnosticsPath(QString());
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file. A test
    // that must tell them apart checks for existence instead.
    QString read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Built from the base's home, which exists before this member, and ready before the
    // constructor body hands it to the log.
    const QString file = home.path("route.log");
};

TEST_F(AgentEngineRouteDiagTest, WritesOnlyInEndToEndModeAndNeverThroughALink)
{
    // The variable could be inherited from the shell that started the tests, so it is removed
    // before checking that nothing gets written.
    qunsetenv(RouteLog::kEnvironmentVariable);
    RouteDiagnostics::e2eDiag("route: chat");
    EXPECT_FALSE(QFile::exists(file));

    // Present but empty still counts.
    qputenv(RouteLog::kEnvironmentVariable, "");
    RouteDiagnostics::e2eDiag("route: directScaffold");
    RouteDiagnostics::e2eDiag("route: agentLoop");
    // Two entries that each end in a newline split into three parts, the last one empty. A missing
    // final newline would give two.
    const QStringList lines = read(file).split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The pattern covers the whole line and demands a UTC stamp: "[2024-01-02 03:04:05 +0000]
    // route: agentLoop" captures "agentLoop". A line of another form captures nothing and fails
    // the comparison.
    const QRegularExpression form(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000\] route: (\w+)$)");
    EXPECT_EQ(form.match(lines[0]).captured(1), "directScaffold");
    EXPECT_EQ(form.match(lines[1]).captured(1), "agentLoop");
    EXPECT_EQ(lines[2], "");
    // Read and write for the owner, nothing for anyone else.
    EXPECT_EQ(fileMode(file), 0600);

    const QString target = home.path("elsewhere.txt");
    ASSERT_TRUE(writeTestFile(target, "keep"));
    const QString link = home.path("linked.log");
    ASSERT_TRUE(QFile::link(target, link));
    // The variable is still set, so logging stays on and the link is the only thing that changed.
    // The target keeping its text shows that the entry did not go through it.
    RouteLog::setDiagnosticsPath(link);
    RouteDiagnostics::e2eDiag("route: chat");
    EXPECT_EQ(read(target), "keep");
}

// ---- workable project path ---------------------------------------------------------

class AgentEngineWorkablePathTest : public EngineFixture {
protected:
    AgentEngineWorkablePathTest() { DuziveInstallLayout::resetForTesting(); }
    ~AgentEngineWorkablePathTest() override { DuziveInstallLayout::resetForTesting(); }
};

TEST_F(AgentEngineWorkablePathTest, KeepsTheLockedProjectForABrowserFeature)
{
    // No path and an empty path both mean that no project is locked, and neither makes the
    // resolver pick one from the request.
    EXPECT_EQ(WorkableProjectPath::resolveWorkableChatProjectPath(std::nullopt, "add tabs"), std::nullopt);
    EXPECT_EQ(WorkableProjectPath::resolveWorkableChatProjectPath(QString(), "add tabs"), std::nullopt);

    // The locked folder is not opened yet (only its project.yml), so the request's
    // own project name would steer the choice.
    const QString notes = PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("NotesApp"));
    ASSERT_TRUE(writeTestFile(notes + "/project.yml", "name: NotesApp\n"));
    // A second project on disk gives the resolver something else to choose; the answer must still
    // be the locked folder, exactly as passed in.
    makeChatTestProject(QStringLiteral("RovevovovareRurEvirori"));
    const std::optional<QString> workable
        = WorkableProjectPath::resolveWorkableChatProjectPath(notes,
                                                              QStringLiteral("add a web browser tab to the notes app"));
    EXPECT_EQ(workable, notes);
}

} // namespace
