/*
 * Sends requests through the engine's public entry and follows them to the end of the run, with a
 * scripted model in place of a real one. The tests pump the event loop until the state they need
 * is there, then read the chat rows, the status line and the requests the model received. How the
 * model replies sets the timing: at once, after a delay that keeps the run busy, or held back
 * until the test releases it.
 */
#include "engine/entry/RequestEntryFixture.h"

#include "services/jobs/UserTaskQueue.h"
#include "services/resources/ResourceThrottleMonitor.h"

#include "support/RunPartsSeed.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A request through the request entry of an installed studio, the walk of the route
// table and the agent loop against a scripted model, to the end of the run.
class ForegroundWalkEndToEndTest : public RequestEntryFixture {
protected:
    void SetUp() override
    {
        RequestEntryFixture::SetUp();
        RunPartsSeed(engine.runs()).todos().useQueue(&queue);
        // The foreground has to be free when a test sends its first request, because a request
        // sent while it is busy only waits in the prompt slot.
        RunPartsSeed(engine.runs()).foreground().release(nullptr);
        QObject::connect(&engine.live(), &LiveState::jobProgressChanged, &engine, [this] {
            const JobProgressSnapshot& bar = engine.live().jobProgress();
            if (!bar.phase.isEmpty())
                progress.append(QString::number(bar.fraction) + " " + bar.phase + " · " + bar.detail);
        });
    }

    void TearDown() override
    {
        // Stop does not end the work on the spot. The loop is pumped until the foreground has no
        // start time and the background no tokens, so that no run is still using the engine when
        // the base fixture is taken down.
        engine.stop();
        processEventsUntil([this] { return !RunPartsSeed(engine.runs()).foreground().startedAt() && !RunPartsSeed(engine.runs()).background().hasTokens(); });
        RequestEntryFixture::TearDown();
    }

    // Gives the first row whose role and whole text match, or -1. Callers that compare two
    // positions must rule out -1 first, since it would sort before any real row.
    qsizetype rowIndex(ChatMessageRole role, const QString& text) const
    {
        const QList<ChatMessage>& rows = engine.live().messages();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).role == role && rows.at(i).text == text)
                return i;
        }
        return -1;
    }

    UserTaskQueue queue;
    QStringList progress;
};

TEST_F(ForegroundWalkEndToEndTest, RequestReachesTheModelWithItsFolderAndEndsComplete)
{
    model.alwaysText("The parser log is shorter now.");
    engine.send("make the parser log output shorter", "ACTIVE CHAT PROJECT: Home", projects);

    // The reply's row alone does not mean that the run has closed, so the wait also asks for a
    // free foreground. The checks on the closing line and the slot depend on that.
    ASSERT_TRUE(processEventsUntil([this] {
        return rowIndex(ChatMessageRole::assistant, "The parser log is shorter now.") >= 0
            && !RunPartsSeed(engine.runs()).foreground().busy();
    }));
    // The model must get the user's words at the very end, after the project folder and under
    // their own heading. One such user message in any of the conversations is enough.
    bool composed = false;
    for (const auto& conversation : model.conversations()) {
        for (const auto& message : conversation) {
            const QString content = message.value("content");
            if (message.value("role") == "user" && content.contains("\n\nProject folder: ")
                && content.endsWith("\n\nUser task:\nmake the parser log output shorter"))
                composed = true;
        }
    }
    EXPECT_TRUE(composed);
    EXPECT_TRUE(progress.contains("1 Complete · Ready for next task"));
    EXPECT_FALSE(engine.live().isRunning());
    EXPECT_EQ(ResourceThrottleMonitor::shared().inFlightInference(), 0);
}

TEST_F(ForegroundWalkEndToEndTest, AStoppedRunEndsSayingStoppedNotDone)
{
    // With the reply held, the run is certain to be waiting for the model when Stop comes. The
    // wait for the POST below makes sure that the request has really gone out.
    model.replyTextHeld("too late");
    engine.send("make the parser log output shorter", QString(), projects);
    ASSERT_TRUE(processEventsUntil([this] { return !model.http().requests("POST", model.chatPath()).isEmpty(); }));

    engine.stop();
    ASSERT_TRUE(processEventsUntil([this] { return !RunPartsSeed(engine.runs()).foreground().startedAt() && !engine.live().isRunning(); }));
    // The reply is let go only after the stop has settled, so it reaches a run that is already
    // over. The wait that follows has a condition that is never met and simply gives late events
    // 300 ms to do their work.
    model.http().releaseHeld();
    // The run's own end comes after Stop's: it does not make a stopped run "Done".
    processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Stopped — press ↩ to send"));
}

TEST_F(ForegroundWalkEndToEndTest, QueuedPromptGoesBeforeTheNextTodo)
{
    // The 300 ms delay keeps the first run busy while the to-do and the second prompt are put in
    // line. The replies after it come without a delay.
    model.replyText("First done.", 300ms);
    model.alwaysText("Done.");
    engine.send("make the parser log output shorter", QString(), projects);
    ASSERT_TRUE(RunPartsSeed(engine.runs()).foreground().busy());
    // Both wait behind the busy run: the to-do in its queue, the prompt in the slot.
    const UserTaskItem todo = RunPartsSeed(engine.runs()).todos().addUserTask("make the parser warning output shorter", UserTaskPriority::normal);
    engine.send("make the parser error output shorter", QString(), projects);
    EXPECT_EQ(engine.live().queuedPrompt(), "make the parser error output shorter");

    // The to-do is expected to run last, so its completion means that both waiting requests have
    // been through the chat. A missing to-do counts as not completed, and the wait then fails.
    ASSERT_TRUE(processEventsUntil([&] {
        for (const UserTaskItem& item : queue.items()) {
            if (item.id == todo.id)
                return item.status == UserTaskStatus::completed;
        }
        return false;
    }));
    const qsizetype queued = rowIndex(ChatMessageRole::user, "make the parser error output shorter");
    const qsizetype next = rowIndex(ChatMessageRole::user, "make the parser warning output shorter");
    ASSERT_GE(queued, 0);
    ASSERT_GE(next, 0);
    // The to-do was added before the prompt was sent, so plain order of arrival would give the
    // opposite result.
    EXPECT_LT(queued, next);
}

} // namespace
