#include "ChatPanelEngineFixture.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>

namespace {

const QString kStopped = QStringLiteral("Stopped — press ↩ to send");

// The Stop buttons of the chat panel in front of the real engine: the held model call
// ends at once, and the status line says the work was stopped until the next request,
// whatever ends meanwhile.
class ChatPanelStopTest : public ChatPanelEngineFixture {
protected:
    void SetUp() override
    {
        ChatPanelEngineFixture::SetUp();
        project = openNotesProjectAndMakeController();
    }

    // Sends `prompt` and waits until its model call is held by the server.
    void sendAndHold(const QString& prompt)
    {
        model.replyTextHeld(QStringLiteral("Too late."));
        controller->setInput(prompt);
        controller->submit();
        ASSERT_TRUE(processEventsUntil([this] { return !model.http().requests(QStringLiteral("POST"), model.chatPath()).isEmpty(); }));
    }

    // Waits until every coroutine the runs started has wound down.
    void waitUntilWoundDown()
    {
        ASSERT_TRUE(processEventsUntil([this] {
            return engine->runs().runningTasks().isEmpty() && !RunPartsSeed(engine->runs()).foreground().busy();
        }));
    }

    QString project;
};

TEST_F(ChatPanelStopTest, StopDuringAHeldModelCallSaysStoppedUntilTheNextRequest)
{
    sendAndHold(QStringLiteral("rename the heading in notes.md to Groceries"));
    engine->stop();
    EXPECT_FALSE(engine->live().isRunning());
    EXPECT_EQ(engine->live().statusLine(), kStopped);
    // The stopped run's call answers after the stop and the run winds down: it does not
    // make the line say that the work was done.
    model.http().releaseHeld();
    waitUntilWoundDown();
    EXPECT_EQ(engine->live().statusLine(), kStopped);
    EXPECT_FALSE(engine->live().isRunning());

    // Whatever recomputes the line later leaves it.
    engine->runStatusLine().update();
    EXPECT_EQ(engine->live().statusLine(), kStopped);

    // The next request is what ends it.
    model.alwaysText(QStringLiteral("The heading is Groceries now."));
    controller->setInput(QStringLiteral("rename the heading in notes.md to Groceries"));
    controller->submit();
    EXPECT_NE(engine->live().statusLine(), kStopped);
    ASSERT_TRUE(processEventsUntil([this] { return !engine->live().isRunning() && engine->runs().runningTasks().isEmpty(); }));
    EXPECT_EQ(engine->live().statusLine(), RunStatusLine::doneLine());
}

// The server never answers: Stop alone ends the call, the run winds down without it,
// and nothing after it reads as a model that failed.
TEST_F(ChatPanelStopTest, StopEndsAHeldModelCallAtOnceAndStartsNoOther)
{
    sendAndHold(QStringLiteral("rename the heading in notes.md to Groceries"));
    const qsizetype rowsBefore = engine->live().messages().size();
    engine->stop();
    // The server sees its client go while it still holds the answer.
    ASSERT_TRUE(processEventsUntil([this] { return model.http().droppedConnections() >= 1; }));
    waitUntilWoundDown();

    EXPECT_EQ(model.http().requests(QStringLiteral("POST"), model.chatPath()).size(), 1);
    EXPECT_EQ(engine->live().statusLine(), kStopped);
    EXPECT_FALSE(engine->live().isRunning());
    EXPECT_FALSE(engine->live().connectionLine().contains(QStringLiteral("No model answered")))
        << engine->live().connectionLine().toStdString();
    for (qsizetype i = rowsBefore; i < engine->live().messages().size(); ++i) {
        const ChatMessage& row = engine->live().messages().at(i);
        EXPECT_EQ(row.failure, ChatFailureKind::none) << row.text.toStdString();
    }
}

TEST_F(ChatPanelStopTest, StopDuringWorkersSaysStoppedAlsoWhenAWorkerEndsAfterIt)
{
    // A background job whose model call is held, as a worker's is.
    model.replyTextHeld(QStringLiteral("Worker result, too late."));
    engine->send(QStringLiteral("index the assets folder"), QString(), project, AgentMode::fast, profile,
                 /*queueJob=*/true);
    ASSERT_TRUE(processEventsUntil([this] { return !model.http().requests(QStringLiteral("POST"), model.chatPath()).isEmpty(); }));
    ASSERT_TRUE(engine->live().isRunning());

    engine->stop();
    EXPECT_EQ(engine->live().statusLine(), kStopped);
    // The worker's call ends after the stop, with an answer of its own.
    model.http().releaseHeld();
    waitUntilWoundDown();
    EXPECT_EQ(engine->live().statusLine(), kStopped);
    for (const AgentJob& job : engine->live().jobs())
        EXPECT_EQ(job.status, JobStatus::cancelled);
}

} // namespace
