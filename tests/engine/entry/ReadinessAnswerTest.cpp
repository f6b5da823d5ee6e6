/*
 * Asks whether a named project is ready and checks the answer in all the places where it appears:
 * status line, chat rows, trace, activities, chat lock and workspace alignment. The question goes
 * through handleProjectReadinessQuestion, which reaches the project finder and the audit through
 * registered hooks; the finder is the real one, working on folders the tests create, and the audit
 * returns what setAudit chose. A table covers ready, unfinished and missing projects, and separate
 * tests cover a chat that is already locked, a typo in the question and a request to open Xcode.
 * The last one needs the event loop, because the open finishes on a worker.
 */
#include "services/engine/entry/RequestEntry.h"

#include "engine/ChatSessionTestSupport.h"
#include "engine/EngineFixture.h"

#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectReadiness.h"
#include "services/projects/ProjectRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"
#include "support/ScopedService.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Readiness questions answered in a private home: the real project finder looks under
// the install's Projects folder, and the smoke audit's verdict is the test's.
class ReadinessAnswerTest : public EngineFixture {
protected:
    // Puts back the readiness hooks that each test registers.
    ScopedService<ProjectBuildStatus::ReadinessHooks> readinessHooksScope{nullptr};

    // Starts with an audit that passes, so a test that does not call setAudit depends only on the
    // folders it creates.
    ReadinessAnswerTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        engine.sessions().setSessionStore(&store);
        setAudit(true);
    }
    ~ReadinessAnswerTest() override
    {
        // The chat lock repairs its folder on the pool; none may outlive the home.
        WorkPool::pool()->waitForDone();
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // Builds a new set of hooks and registers it in place of the previous one, so it can be called
    // again in the middle of a test. The verdict is captured by value because the hook runs after
    // this function has returned.
    static void setAudit(bool functional)
    {
        ProjectBuildStatus::ReadinessHooks hooks;
        hooks.findProject = [](const QString& name) { return LocalIntentRouter::findProject(name); };
        hooks.audit = [functional](const QString&) {
            // A failing audit carries one issue, a passing one an empty list, so the verdict and
            // the issues do not contradict each other.
            return ProjectBuildStatus::ReadinessHooks::Audit{
                functional, functional ? QStringList() : QStringList{QStringLiteral("placeholder views")}};
        };
        ServiceRegistry::set<ProjectBuildStatus::ReadinessHooks>(std::make_shared<ProjectBuildStatus::ReadinessHooks>(hooks));
    }

    // A project folder with a Sources folder and, when asked, an Xcode project.
    static QString makeProject(const QString& name, bool withXcodeProject)
    {
        const QString folder = PathText::join(DuziveInstallLayout::projectsRoot(), name);
        QDir().mkpath(folder + QStringLiteral("/Sources"));
        // The Xcode project is an empty directory named after its folder, such as
        // Orbit/Orbit.xcodeproj. Its presence is the only difference on disk between a project
        // that can be ready and one that cannot.
        if (withXcodeProject)
            QDir().mkpath(folder + QStringLiteral("/") + name + QStringLiteral(".xcodeproj"));
        return folder;
    }

    QStringList rows() const
    {
        QStringList texts;
        for (const ChatMessage& message : engine.live().messages())
            texts.append(message.text);
        return texts;
    }
    // Keeps the order of the trace. Comparing the result with a one-element list checks the
    // wording and also that the event was recorded just once.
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

TEST_F(ReadinessAnswerTest, AnswersFromTheDiskAndLocksTheChatOnlyToAFoundProject)
{
    const QString root = DuziveInstallLayout::projectsRoot();
    const QString orbit = makeProject(QStringLiteral("Orbit"), true);
    const QString comet = makeProject(QStringLiteral("Comet"), false);
    // The texts are UTF-8 literals with dashes and ellipses outside ASCII, so they go through
    // fromUtf8 before they are compared.
    struct Case {
        const char* prompt;
        bool functional;
        const char* status;
        const char* diagnosis;
        const char* nextStep;
        const char* replyStart;
        QString lockedTo; // empty: the chat stays unlocked
    };
    // Ready takes two things, an Xcode project and a passing audit. Orbit has the first and
    // changes its answer with the second; Comet lacks the first and stays in progress although its
    // audit passes. Nebula has no folder.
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
         "Not yet — I don't see **Nebula** on this computer.", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // One engine serves the four cases, so rows, lock, alignments and pushes are reset first.
        // Without the unlock, the project from the case before would still be locked when the
        // missing one is checked.
        engine.chatRows().setMessages({});
        engine.sessions().projectLock().syncActiveProjectPath(std::nullopt);
        workspaceActions.aligned.clear();
        hostServices.pushes = 0;
        setAudit(c.functional);

        engine.entry().readiness().handleProjectReadinessQuestion(QString::fromUtf8(c.prompt), std::nullopt);

        EXPECT_EQ(engine.live().statusLine(), QString::fromUtf8(c.status));
        // Must hold before the rows are indexed below: the prompt, then one answer.
        ASSERT_EQ(rows().size(), 2);
        EXPECT_EQ(rows()[0], QString::fromUtf8(c.prompt));
        EXPECT_TRUE(rows()[1].startsWith(QString::fromUtf8(c.replyStart))) << rows()[1].toStdString();
        // The loop does not clear the trace itself, so a list with a single title also shows that
        // the previous question's events are gone.
        EXPECT_EQ(traceTitles(AgentTraceEventKind::investigation),
                  QStringList{"Checking whether the project exists and is build-ready"});
        EXPECT_EQ(traceTitles(AgentTraceEventKind::diagnosis), QStringList{QString::fromUtf8(c.diagnosis)});
        EXPECT_EQ(traceTitles(AgentTraceEventKind::nextStep), QStringList{QString::fromUtf8(c.nextStep)});
        EXPECT_EQ(traceTitles(AgentTraceEventKind::grep), QStringList{"Scanned project folders"});
        ASSERT_FALSE(engine.live().activities().isEmpty());
        EXPECT_EQ(engine.live().activities().first().title, "Project status");
        EXPECT_EQ(engine.live().activities().first().icon, "magnifyingglass");
        EXPECT_EQ(engine.live().compactLiveStatus(), "Checking project status…");
        // A missing project leaves the chat and the workspace alone, and the answer names the
        // folder that was searched.
        if (c.lockedTo.isEmpty()) {
            EXPECT_FALSE(engine.live().activeChatProjectPath());
            EXPECT_TRUE(workspaceActions.aligned.isEmpty());
            EXPECT_TRUE(rows()[1].contains("Looked under: `" + root + "`"));
        } else {
            // The lock holds the normalized path, whereas the workspace is aligned with the folder
            // path as it was built; hence the two different comparisons.
            EXPECT_EQ(engine.live().activeChatProjectPath(), ChatSessionStore::normalizedProject(c.lockedTo));
            EXPECT_EQ(workspaceActions.aligned, QStringList{c.lockedTo});
        }
        // Never a run: no busy flags, no clock left ticking.
        EXPECT_FALSE(engine.live().isRunning());
        EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
        EXPECT_FALSE(engine.trace().thoughtHeaderTimerRunning());
        // At least one push is required, not exactly one: the answer has to reach the host, but
        // intermediate updates are allowed.
        EXPECT_GE(hostServices.pushes, 1);
    }
}

TEST_F(ReadinessAnswerTest, ALockedChatStaysWhenTheAskedProjectIsMissing)
{
    const QString orbit = makeProject(QStringLiteral("Orbit"), true);
    // The table starts its missing case unlocked, which shows only that no lock is added. Here the
    // chat is locked beforehand, to show that a missing project does not take the lock away
    // either.
    engine.sessions().projectLock().syncActiveProjectPath(orbit);
    engine.entry().readiness().handleProjectReadinessQuestion(QStringLiteral("is Nebula ready?"), std::nullopt);
    EXPECT_EQ(engine.live().statusLine(), "Project not found");
    EXPECT_EQ(engine.live().activeChatProjectPath(), ChatSessionStore::normalizedProject(orbit));
}

TEST_F(ReadinessAnswerTest, TypoNoticesAreNotesOnly)
{
    makeProject(QStringLiteral("Orbit"), true);
    engine.entry().readiness().handleProjectReadinessQuestion(QStringLiteral("is the wbe browser ready?"), std::nullopt);
    const QStringList diagnoses = traceTitles(AgentTraceEventKind::diagnosis);
    ASSERT_FALSE(diagnoses.isEmpty());
    // The typo note comes first among the diagnoses, ahead of the verdict on the project.
    EXPECT_EQ(diagnoses.first(), "Typo likely — treating \"wbe\" as \"web browser\"");
    EXPECT_FALSE(diagnoses.contains("Corrected typos before checking project status"));
    // The chat row keeps the user's spelling; the corrected reading appears only in the trace.
    EXPECT_EQ(rows().first(), "is the wbe browser ready?");
}

// A ready project that the question asks to open: the answer waits for the open, which
// cannot succeed on this system, and then says so.
TEST_F(ReadinessAnswerTest, OpeningAReadyProjectInXcodeAnswersAfterTheOpenAndReportsItsFailure)
{
    const QString orbit = makeProject(QStringLiteral("Orbit"), true);
    // Each status with the number of chat rows at that moment: the open is announced before
    // the answer is posted, its failure after. The open runs on a worker that may already be
    // done when the handler awaits it, so the statuses are recorded as they come rather than
    // read once the handler returns.
    QList<std::pair<QString, qsizetype>> statuses;
    // Connected before the question is asked, so the first status is recorded too. The row count
    // is taken inside the slot, at the moment of the change, because it cannot be reconstructed
    // later.
    QObject::connect(&engine.live(), &LiveState::statusLineChanged, &engine.live(),
                     [&] { statuses.append({engine.live().statusLine(), rows().size()}); });
    engine.entry().readiness().handleProjectReadinessQuestion(QStringLiteral("is Orbit ready? open it in xcode"), std::nullopt);

    // Returns at once if the open has already finished, and gives up after 20 seconds. The result
    // is not checked here: after a timeout, the failure status is missing from the list and the
    // assertions below report it.
    processEventsUntil([&] { return engine.live().statusLine() != QStringLiteral("Opening Orbit in Xcode…"); },
                       std::chrono::seconds(20));

    // One row means that only the prompt is shown; two means that the answer has been posted as
    // well.
    const std::pair<QString, qsizetype> opening{QStringLiteral("Opening Orbit in Xcode…"), 1};
    const std::pair<QString, qsizetype> failed{QStringLiteral("Could not open in Xcode"), 2};
    ASSERT_TRUE(statuses.contains(opening));
    ASSERT_TRUE(statuses.contains(failed));
    // The order is compared only after both entries are known to exist. indexOf gives -1 for a
    // missing entry, and a missing opening would then pass as coming first.
    EXPECT_LT(statuses.indexOf(opening), statuses.indexOf(failed));
    EXPECT_EQ(engine.live().statusLine(), "Could not open in Xcode");
    ASSERT_EQ(rows().size(), 2);
    EXPECT_TRUE(rows()[1].startsWith("Yes — **Orbit** is ready.\n\n")) << rows()[1].toStdString();
    // The project is still reported as ready, but the sentence about a successful open must be
    // left out.
    EXPECT_FALSE(rows()[1].contains("Opened in Xcode."));
    ASSERT_FALSE(engine.live().activities().isEmpty());
    EXPECT_EQ(engine.live().activities().first().title, "Open failed");
    // The failed open does not undo the lock or the alignment, since the project itself was found.
    EXPECT_EQ(engine.live().activeChatProjectPath(), ChatSessionStore::normalizedProject(orbit));
    EXPECT_EQ(workspaceActions.aligned, QStringList{orbit});
    // The answer ends later here than in the table cases, after the awaited open, and that path
    // too must stop the header timer.
    EXPECT_FALSE(engine.trace().thoughtHeaderTimerRunning());
}

} // namespace
