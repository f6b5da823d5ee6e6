#include "engine/entry/RequestEntryFixture.h"

#include "platform/CancelToken.h"
#include "services/jobs/TaskQueueIntentParser.h"
#include "services/jobs/UserTaskQueue.h"

#include "support/RunPartsSeed.h"

#include <QThread>
#include <type_traits>
#include <utility>

using namespace std::chrono_literals;

namespace {

using Status = UserTaskStatus;
using Priority = UserTaskPriority;

// The engine driving a queue of its own over the request entry, the scripted model and
// the real defaults file. The foreground starts busy, so to-dos wait until a test frees it.
class RunControllerUserTasksTest : public RequestEntryFixture {
protected:
    void SetUp() override
    {
        RequestEntryFixture::SetUp();
        RunPartsSeed(engine.runs()).todos().useQueue(&queue);
        model.alwaysText(QStringLiteral("The parser logs are tidy now."));
    }

    void TearDown() override
    {
        // No run may outlive the model server.
        // The fixture's stand-in for a busy run has no run whose end would clear it.
        if (!RunPartsSeed(engine.runs()).foreground().token())
            RunPartsSeed(engine.runs()).foreground().release(nullptr);
        engine.stop();
        processEventsUntil([this] { return !RunPartsSeed(engine.runs()).foreground().startedAt() && RunPartsSeed(engine.runs()).background().tokens().isEmpty(); });
        RequestEntryFixture::TearDown();
    }

    void freeForeground()
    {
        RunPartsSeed(engine.runs()).foreground().release(nullptr);
    }

    UserTaskItem item(const QString& title) const
    {
        for (const UserTaskItem& i : queue.items()) {
            if (i.title == title)
                return i;
        }
        ADD_FAILURE() << "no to-do " << title.toStdString();
        return {};
    }

    Status statusOf(const QString& title) const { return item(title).status; }

    QString lastAssistantRow() const
    {
        for (qsizetype i = engine.live().messages().size() - 1; i >= 0; --i) {
            if (engine.live().messages().at(i).role == ChatMessageRole::assistant)
                return engine.live().messages().at(i).text;
        }
        return {};
    }

    bool handle(const QString& text) { return RunPartsSeed(engine.runs()).todos().handleTaskQueueVoiceIntent(TaskQueueIntentParser::parse(text)); }

    // Answered by the request entry without a run; the other one reaches the model.
    const QString localTitle = QStringLiteral("list my projects");
    const QString runTitle = QStringLiteral("make the parser log output shorter");
    UserTaskQueue queue;
};

TEST_F(RunControllerUserTasksTest, ToDosRunOneAfterAnotherAndCompleteWhenTheirRequestEnds)
{
    RunPartsSeed(engine.runs()).todos().addUserTask(runTitle, Priority::normal);
    RunPartsSeed(engine.runs()).todos().addUserTask(localTitle, Priority::high);
    // Behind a busy run both wait.
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Queued: list my projects (High)"));
    EXPECT_EQ(lastAssistantRow(), QStringLiteral("📋 **To-do added** — High priority: list my projects"));
    EXPECT_EQ(statusOf(localTitle), Status::pending);
    EXPECT_EQ(statusOf(runTitle), Status::pending);
    EXPECT_FALSE(RunPartsSeed(engine.runs()).todos().activeTaskID());

    freeForeground();
    RunPartsSeed(engine.runs()).todos().maybeStartNextUserTask();
    // The high one was answered at once and completed; the next one started a run and
    // stays running until that run ends.
    EXPECT_EQ(statusOf(localTitle), Status::completed);
    EXPECT_EQ(statusOf(runTitle), Status::running);
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().activeTaskID(), item(runTitle).id);
    EXPECT_TRUE(RunPartsSeed(engine.runs()).foreground().busy());
    EXPECT_TRUE(rows().contains(QStringLiteral("user: ") + runTitle));
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().projectRoot, std::optional<QString>(projects));

    ASSERT_TRUE(processEventsUntil([this] { return !RunPartsSeed(engine.runs()).foreground().busy(); }));
    EXPECT_EQ(statusOf(runTitle), Status::completed);
    EXPECT_FALSE(RunPartsSeed(engine.runs()).todos().activeTaskID());
    EXPECT_TRUE(rows().contains(QStringLiteral("assistant: The parser logs are tidy now.")));
}

TEST_F(RunControllerUserTasksTest, NothingStartsWhileOtherWorkIsActive)
{
    freeForeground();
    AgentJob job;
    job.id = QUuid::createUuid();
    job.status = JobStatus::queued;
    RunPartsSeed(engine.runs()).background().setJobs({job});
    RunPartsSeed(engine.runs()).todos().addUserTask(localTitle, Priority::normal);
    EXPECT_EQ(statusOf(localTitle), Status::pending);

    // Another to-do still being prepared counts as active too.
    job.status = JobStatus::done;
    RunPartsSeed(engine.runs()).background().setJobs({job});
    RunPartsSeed(engine.runs()).todos().setActiveTaskID(QUuid::createUuid());
    RunPartsSeed(engine.runs()).todos().maybeStartNextUserTask();
    EXPECT_EQ(statusOf(localTitle), Status::pending);

    RunPartsSeed(engine.runs()).todos().setActiveTaskID(std::nullopt);
    RunPartsSeed(engine.runs()).todos().maybeStartNextUserTask();
    EXPECT_EQ(statusOf(localTitle), Status::completed);
}

TEST_F(RunControllerUserTasksTest, StopCancelsTheActiveToDoAndTheNextWaits)
{
    freeForeground();
    model.replyText(QStringLiteral("Too late."), 400ms);
    const UserTaskItem first = RunPartsSeed(engine.runs()).todos().addUserTask(runTitle, Priority::high);
    ASSERT_EQ(RunPartsSeed(engine.runs()).todos().activeTaskID(), first.id);
    ASSERT_TRUE(processEventsUntil([this] { return !model.conversations().isEmpty(); }));
    RunPartsSeed(engine.runs()).todos().addUserTask(QStringLiteral("then the packing list"), Priority::normal);

    engine.stop();
    EXPECT_EQ(statusOf(runTitle), Status::cancelled);
    EXPECT_FALSE(RunPartsSeed(engine.runs()).todos().activeTaskID());
    ASSERT_TRUE(processEventsUntil([this] { return !RunPartsSeed(engine.runs()).foreground().startedAt(); }));
    // The stopped run's end marks nothing for its to-do, and what waits goes on: the
    // next to-do starts.
    EXPECT_EQ(statusOf(runTitle), Status::cancelled);
    EXPECT_NE(statusOf(QStringLiteral("then the packing list")), Status::pending);
}

TEST_F(RunControllerUserTasksTest, CancellingOrDeletingTheActiveToDoStopsItsRunAndMovesOn)
{
    freeForeground();
    model.replyText(QStringLiteral("Too late."), 400ms);
    const UserTaskItem running = RunPartsSeed(engine.runs()).todos().addUserTask(runTitle, Priority::high);
    // These wait behind the run.
    RunPartsSeed(engine.runs()).todos().addUserTask(localTitle, Priority::normal);
    const UserTaskItem other = RunPartsSeed(engine.runs()).todos().addUserTask(QStringLiteral("then the packing list"), Priority::low);

    // A to-do that is not active goes without touching the run.
    RunPartsSeed(engine.runs()).todos().deleteUserTask(other.id);
    EXPECT_EQ(queue.items().size(), 2);
    EXPECT_TRUE(RunPartsSeed(engine.runs()).foreground().token() && !RunPartsSeed(engine.runs()).foreground().token()->isCancelled());
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().activeTaskID(), running.id);

    const std::shared_ptr<CancelToken> run = RunPartsSeed(engine.runs()).foreground().token();
    EXPECT_TRUE(handle(QStringLiteral("cancel task")));
    EXPECT_TRUE(run->isCancelled());
    EXPECT_EQ(statusOf(runTitle), Status::cancelled);
    EXPECT_TRUE(rows().contains(QStringLiteral("assistant: ⏹ Cancelled task.")));
    // The next to-do started at once and, answered locally, is already done.
    EXPECT_EQ(statusOf(localTitle), Status::completed);
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().activeTaskID(), std::nullopt);
}

TEST_F(RunControllerUserTasksTest, WithoutModelsAToDoFailsWithTheReason)
{
    freeForeground();
    engine.setRegistry(nullptr);
    RunPartsSeed(engine.runs()).todos().addUserTask(runTitle, Priority::normal);
    EXPECT_EQ(statusOf(runTitle), Status::failed);
    EXPECT_EQ(lastAssistantRow(), QStringLiteral("⚠️ **To-do could not start** — model registry not ready. Restart "
                                                 "DUZIVE, then tap **Retry** on the task."));

    // A to-do whose request the entry refuses.
    queue.requeue(item(runTitle).id);
    queue.markRunning(item(runTitle).id);
    RunPartsSeed(engine.runs()).todos().setActiveTaskID(item(runTitle).id);
    engine.send(runTitle);
    EXPECT_EQ(statusOf(runTitle), Status::failed);
    EXPECT_FALSE(RunPartsSeed(engine.runs()).todos().activeTaskID());
    EXPECT_EQ(lastAssistantRow(), QStringLiteral("⚠️ **To-do failed** — DUZIVE models are not loaded — restart the app."));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("To-do failed — retry or delete"));
}

TEST_F(RunControllerUserTasksTest, CommandsFindTheToDoTheyNameAndNeverAnother)
{
    struct Case {
        const char* command;
        const char* reply;
        const char* changed; // the title acted on; nullptr: nothing changes
    };
    const Case cases[] = {
        {"cancel task Write the release notes", "⏹ Cancelled task.", "Write the release notes"},
        {"cancel task login", "⏹ Cancelled task.", "Fix the login page"},
        {"cancel task", "⏹ Cancelled task.", "Fix the login page"}, // the next pending one
        {"cancel task vacuum the car", "No matching task to cancel.", nullptr},
        {"delete task groceries", "🗑 Task deleted.", "Buy groceries"}, // failed ones count
        {"delete task vacuum the car", "No matching task to delete.", nullptr},
        {"make it low priority", "Priority set to **Low**.", "Fix the login page"},
        {"release priority low", "Priority set to **Low**.", "Write the release notes"},
        {"vacuum priority low", "No matching task for priority change.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QDateTime now = clockScope.clock().now();
        queue.setItems({
            {QUuid::createUuid(), QStringLiteral("Write the release notes"), Priority::normal, Status::pending, now},
            {QUuid::createUuid(), QStringLiteral("Fix the login page"), Priority::high, Status::pending, now},
            {QUuid::createUuid(), QStringLiteral("Buy groceries"), Priority::normal, Status::failed, now},
        });
        const QList<UserTaskItem> before = queue.items();
        EXPECT_TRUE(handle(QString::fromUtf8(c.command)));
        EXPECT_EQ(lastAssistantRow(), QString::fromUtf8(c.reply));
        for (const UserTaskItem& was : before) {
            const bool acted = c.changed && was.title == QString::fromUtf8(c.changed);
            const auto after = std::find_if(queue.items().cbegin(), queue.items().cend(),
                                            [&was](const UserTaskItem& i) { return i.id == was.id; });
            const bool unchanged = after != queue.items().cend() && *after == was;
            EXPECT_EQ(unchanged, !acted) << was.title.toStdString();
        }
    }

    queue.setItems({});
    EXPECT_TRUE(handle(QStringLiteral("cancel task")));
    EXPECT_EQ(lastAssistantRow(), QStringLiteral("No matching task to cancel."));
}

TEST_F(RunControllerUserTasksTest, ListingShowsMarksAndRecentFinishedToDosAndRunIsLeftToTheChat)
{
    EXPECT_TRUE(handle(QStringLiteral("list tasks")));
    EXPECT_EQ(lastAssistantRow(), QStringLiteral("📋 **To-dos**\nTo-do list is empty."));

    const QDateTime now = clockScope.clock().now();
    queue.setItems({
        {QUuid::createUuid(), QStringLiteral("Old and done"), Priority::high, Status::completed, now.addSecs(-200)},
        {QUuid::createUuid(), QStringLiteral("Just done"), Priority::low, Status::completed, now.addSecs(-10)},
        {QUuid::createUuid(), QStringLiteral("Waiting"), Priority::low, Status::pending, now},
        {QUuid::createUuid(), QStringLiteral("Broke"), Priority::normal, Status::failed, now},
        {QUuid::createUuid(), QStringLiteral("Dropped"), Priority::high, Status::cancelled, now},
        {QUuid::createUuid(), QStringLiteral("Going"), Priority::normal, Status::running, now},
    });
    EXPECT_TRUE(handle(QStringLiteral("show tasks")));
    EXPECT_EQ(lastAssistantRow(), QStringLiteral("📋 **To-dos**\n▶ [Normal] Going\n○ [Low] Waiting\n○ [High] Dropped\n"
                                                 "! [Normal] Broke\n✓ [Low] Just done"));

    const qsizetype rowsBefore = engine.live().messages().size();
    EXPECT_FALSE(handle(QStringLiteral("run task tidy the parser")));
    EXPECT_FALSE(handle(QStringLiteral("what is the weather like")));
    EXPECT_EQ(engine.live().messages().size(), rowsBefore);
}

template <typename T>
constexpr bool hasSharedInstance = requires { T::shared(); };

// The to-do list's buttons are the runs' commands: a view holds the queue only to read.
TEST_F(RunControllerUserTasksTest, TheListsButtonsChangeTheQueueOnlyThroughTheRunsCommands)
{
    using Read = decltype(std::declval<RunController&>().todos().queue());
    static_assert(std::is_const_v<std::remove_reference_t<Read>>);
    static_assert(!hasSharedInstance<UserTaskQueue> && hasSharedInstance<ModelRegistry>);

    freeForeground();
    RunCommands& commands = engine.runs();
    const QDateTime now = clockScope.clock().now();
    const UserTaskItem broke{QUuid::createUuid(), localTitle, Priority::normal, Status::failed, now};
    const UserTaskItem waiting{QUuid::createUuid(), runTitle, Priority::normal, Status::cancelled, now};
    queue.setItems({broke, waiting});

    commands.setUserTaskPriority(waiting.id, Priority::low);
    EXPECT_EQ(item(runTitle).priority, Priority::low);
    EXPECT_EQ(item(runTitle).status, Status::cancelled);
    // Retry puts a failed to-do back and, the engine being idle, starts it; this one is
    // answered without a run and is done at once.
    commands.retryUserTask(broke.id);
    EXPECT_EQ(statusOf(localTitle), Status::completed);
    EXPECT_FALSE(RunPartsSeed(engine.runs()).todos().activeTaskID());
    // A finished one stays as it is.
    commands.retryUserTask(broke.id);
    EXPECT_EQ(statusOf(localTitle), Status::completed);
}

TEST_F(RunControllerUserTasksTest, LongTitlesAreCutOnlyWhereSpaceIsShort)
{
    const QString title = QStringLiteral("Add ") + emoji(70);
    RunPartsSeed(engine.runs()).todos().addUserTask(title, Priority::low);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Queued: Add ") + emoji(56) + QStringLiteral(" (Low)"));
    ASSERT_FALSE(engine.live().activities().isEmpty());
    EXPECT_EQ(engine.live().activities().first().title, QStringLiteral("Task queued"));
    EXPECT_EQ(engine.live().activities().first().detail, std::optional<QString>(QStringLiteral("Add ") + emoji(44)));
    EXPECT_EQ(lastAssistantRow(), QStringLiteral("📋 **To-do added** — Low priority: ") + title);
}

} // namespace
