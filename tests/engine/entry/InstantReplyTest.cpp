/*
 * Calls handleInstantChatReply on a fixture engine and reads the outcome back from the live state,
 * the saved session file and the count of host pushes. The fixture clears the install layout and
 * the project list, attaches a session store and opens a session, so a test starts with an empty
 * chat that can be saved. Tests then seed the state they need, such as a busy run or a missing
 * project folder, before they send the prompt.
 */
#include "services/engine/entry/RequestEntry.h"

#include "engine/ChatSessionTestSupport.h"
#include "engine/EngineFixture.h"

#include "platform/CancelToken.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectRegistry.h"
#include "services/understanding/LocalIntentRouter.h"

#include <memory>
#include "support/LiveStateSeed.h"
#include "support/RunPartsSeed.h"

namespace {

class InstantReplyTest : public EngineFixture {
protected:
    // The store is attached before the session is ensured. Tests that read saved messages
    // dereference the current session ID, so they depend on a session being open by the end of
    // this constructor.
    InstantReplyTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        store = std::make_unique<ChatSessionStore>();
        engine.sessions().setSessionStore(store.get());
        engine.sessions().ensureChatSession(std::nullopt);
    }
    ~InstantReplyTest() override
    {
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // Puts the role in front of the text, so one list comparison checks the author, wording, order
    // and number of rows together.
    QStringList texts() const
    {
        QStringList out;
        for (const ChatMessage& m : engine.live().messages())
            out << caseName(m.role) + QStringLiteral(": ") + m.text;
        return out;
    }

    // Owns the store; the engine receives only the raw pointer. Holding it by pointer also delays
    // its construction until the layout has been reset in the constructor body.
    std::unique_ptr<ChatSessionStore> store;
};

TEST_F(InstantReplyTest, GreetingDuringABuildStopsTheWorkFirstThenSavesAndPushesOnce)
{
    // The test keeps its own share of the token, so it can still see the cancellation after the
    // run has let go of it.
    const auto foreground = std::make_shared<CancelToken>();
    RunPartsSeed(engine.runs()).foreground().markBusy(foreground, clockScope.clock().now());
    engine.runStatusLine().setRunning(true);
    AgentJob job;
    job.id = QUuid::createUuid();
    job.status = JobStatus::running;
    job.isBackground = true;
    RunPartsSeed(engine.runs()).background().setJobs({job});
    // A queued prompt is not part of the running work: stopping the run and the background job
    // must leave it in place.
    engine.chatPanel().keepQueuedPrompt(QStringLiteral("later"));

    engine.entry().instantReply().handleInstantChatReply(QStringLiteral("hi"));

    EXPECT_TRUE(foreground->isCancelled());
    EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
    EXPECT_FALSE(engine.live().isRunning());
    EXPECT_EQ(engine.live().jobs().first().status, JobStatus::cancelled);
    const std::optional<QString> canned = LocalIntentRouter::instantReply(QStringLiteral("hi"));
    ASSERT_TRUE(canned);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("user: hi"), QStringLiteral("assistant: ") + *canned}));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Done — press ↩ to send next task"));
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("later"));
    // Stopping two pieces of work and adding two rows must still end in a single push.
    EXPECT_EQ(hostServices.pushes, 1);

    // Saved on disk under the open session.
    const auto stored = ChatSessionFiles::readMessages(*engine.live().currentSessionID());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2);
    EXPECT_EQ(stored->at(0).text, QStringLiteral("hi"));
    EXPECT_EQ(stored->at(1).text, *canned);
}

TEST_F(InstantReplyTest, RowsShowThePromptAsTypedAndTheAnswerComesFromTheCorrectedText)
{
    struct Case {
        QString prompt;
        QStringList expected;
    };
    // The expected answer is looked up for the corrected spelling. The prompt "helo?" therefore
    // gives three rows: the text as typed, the confirmation of "hello?", and the canned answer to
    // "hello?".
    const std::optional<QString> hello = LocalIntentRouter::instantReply(QStringLiteral("hello?"));
    ASSERT_TRUE(hello);
    const QList<Case> cases{
        // A correction is confirmed in its own row, unchanged.
        {QStringLiteral("helo?"),
         {QStringLiteral("user: helo?"), QStringLiteral("assistant: I understood you meant: \"hello?\""),
          QStringLiteral("assistant: ") + *hello}},
        // Nothing canned: the fixed greeting.
        {QStringLiteral("lorem ipsum"),
         {QStringLiteral("user: lorem ipsum"),
          QStringLiteral("assistant: Hi! I'm here — tell me what to build or fix when you're ready.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        // Both cases share one engine, so the rows of the first are removed before the second is
        // compared.
        engine.chatRows().setMessages({});
        engine.entry().instantReply().handleInstantChatReply(c.prompt);
        EXPECT_EQ(texts(), c.expected);
    }
}

TEST_F(InstantReplyTest, ActivityRowKeepsTheFirstFortyEightCharacters)
{
    // "thanks " has 7 characters and 53 more follow, 60 in all. The row must keep 48 of them: the
    // 7 and then 41 times the letter a.
    const QString prompt = QStringLiteral("thanks ") + QStringLiteral("a").repeated(53);
    ASSERT_EQ(prompt.size(), 60);
    engine.entry().instantReply().handleInstantChatReply(prompt);
    ASSERT_FALSE(engine.live().activities().isEmpty());
    const AgentActivity& row = engine.live().activities().first();
    EXPECT_EQ(row.icon, QStringLiteral("bubble.left"));
    EXPECT_EQ(row.title, QStringLiteral("Chat"));
    EXPECT_EQ(row.detail, prompt.left(48));
}

TEST_F(InstantReplyTest, WithoutAnOpenSessionTheChatIsStillPushedOnce)
{
    // Undoes the session opened by the fixture, which leaves the handler without an ID to save
    // under.
    LiveStateSeed(engine.live()).setCurrentSessionID(std::nullopt);
    engine.entry().instantReply().handleInstantChatReply(QStringLiteral("hi"));
    EXPECT_EQ(hostServices.pushes, 1);
}

TEST_F(InstantReplyTest, ReplyUnlocksAChatWhoseProjectFolderIsGoneWithoutAWarning)
{
    // Only the folder without the suffix is created, so the chat is locked to a path that does not
    // exist.
    LiveStateSeed(engine.live()).setActiveChatProjectPath(makeChatTestProject(QStringLiteral("Orbit")) + QStringLiteral("-gone"));
    engine.entry().instantReply().handleInstantChatReply(QStringLiteral("hi"));
    EXPECT_FALSE(engine.live().activeChatProjectPath());
    // Two rows are the prompt and its answer; a warning about the folder would make a third.
    EXPECT_EQ(engine.live().messages().size(), 2);
}

} // namespace
