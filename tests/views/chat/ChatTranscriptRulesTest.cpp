/*
 * Checks the rules behind the chat transcript on plain values: which change of the watched state
 * asks for which kind of scroll, when the live run panel is shown, and what that panel receives.
 * The scroll table compares two hand-made watches. The fixture tests set state through the
 * engine's parts, read it back through engine.live() and check what is derived from it, so they
 * also cover the way from a setter to the rule. No test here waits for the event loop: a result is
 * computed when it is asked for.
 */
#include "services/engine/AgentEngine.h"
#include "services/jobs/UserTaskQueue.h"
#include "support/RunPartsSeed.h"
#include "support/TestChatMessage.h"
#include "support/TestHome.h"
#include "views/chat/ChatLiveRunInputs.h"
#include "views/chat/ChatTranscriptTriggers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TranscriptScrollKind = ChatTranscriptScroll;

ChatMessage transcriptRuleMessage(const QString& text, ChatMessageRole role = ChatMessageRole::assistant)
{
    return testChatMessage(role, text, QDateTime());
}

// The id is new on each call while the time is a fixed UTC value, so a result cannot depend on the
// clock or the local time zone.
AgentThinkingLine transcriptRuleLine()
{
    return {QUuid::createUuid(), AgentThinkingLine::Kind::thought, QStringLiteral("thinking"),
            QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
}

AgentTraceEvent transcriptRuleEvent()
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.title = QStringLiteral("Read file");
    return event;
}

// One row of the table: change edits a copy of the base watch, and expected is the scroll for
// going from the base to that copy.
struct TranscriptTriggerCase {
    const char* name;
    std::function<void(ChatTranscriptWatch&)> change;
    TranscriptScrollKind expected;
};

TEST(ChatTranscriptTriggers, EachWatchedChangeScrollsWithItsKind)
{
    // The fields the table edits start from values other than their defaults, so emptying a text
    // or ending the run is a real difference. lastMessageID is left at its default, and in that
    // state a changed count alone is enough for an animated scroll.
    ChatTranscriptWatch base;
    base.messageCount = 3;
    base.lastMessageText = QStringLiteral("partial reply");
    base.chatScrollTick = 4;
    base.thinkingLineCount = 2;
    base.compactLiveStatus = QStringLiteral("Reading");
    base.traceEventCount = 5;
    base.exploredSummaryLine = QStringLiteral("Explored 2 files");
    base.isRunning = true;

    const TranscriptTriggerCase cases[] = {
        {"nothing changed", [](ChatTranscriptWatch&) {}, TranscriptScrollKind::none},
        {"message added", [](ChatTranscriptWatch& w) { w.messageCount = 4; }, TranscriptScrollKind::animated},
        {"message deleted", [](ChatTranscriptWatch& w) { w.messageCount = 2; }, TranscriptScrollKind::animated},
        {"last text rewritten", [](ChatTranscriptWatch& w) { w.lastMessageText = QStringLiteral("partial reply, more"); },
         TranscriptScrollKind::instant},
        {"last text emptied", [](ChatTranscriptWatch& w) { w.lastMessageText = QString(); }, TranscriptScrollKind::instant},
        {"last message gone", [](ChatTranscriptWatch& w) { w.lastMessageText.reset(); }, TranscriptScrollKind::instant},
        {"scroll tick", [](ChatTranscriptWatch& w) { ++w.chatScrollTick; }, TranscriptScrollKind::instant},
        {"thinking line added", [](ChatTranscriptWatch& w) { w.thinkingLineCount = 3; }, TranscriptScrollKind::animated},
        {"compact status", [](ChatTranscriptWatch& w) { w.compactLiveStatus = QStringLiteral("Writing"); },
         TranscriptScrollKind::instant},
        {"trace event added", [](ChatTranscriptWatch& w) { w.traceEventCount = 6; }, TranscriptScrollKind::instant},
        {"explored summary", [](ChatTranscriptWatch& w) { w.exploredSummaryLine = QStringLiteral("Explored 3 files"); },
         TranscriptScrollKind::instant},
        {"run ended", [](ChatTranscriptWatch& w) { w.isRunning = false; }, TranscriptScrollKind::animated},
        {"added with its text", [](ChatTranscriptWatch& w) {
             // Two differences at once: the count alone would give animated and the text alone
             // instant. The animated kind has to win, or a new row would jump into place.
             w.messageCount = 4;
             w.lastMessageText = QStringLiteral("new");
         }, TranscriptScrollKind::animated},
    };
    for (const TranscriptTriggerCase& item : cases) {
        // A fresh copy for each case keeps the changes from adding up, so a case tests just its
        // own difference.
        ChatTranscriptWatch after = base;
        item.change(after);
        EXPECT_EQ(ChatTranscriptTriggers::scrollFor(base, after), item.expected) << item.name;
    }

    // Older rows put above the last one (a reopened chat filling in) move nothing; a
    // new last row still glides.
    ChatTranscriptWatch withLast = base;
    // With a last id on both sides, a growing count no longer decides: going from 3 to 253
    // messages with the same last id gives none, while 3 to 4 without an id gave animated above.
    withLast.lastMessageID = QUuid::createUuid();
    ChatTranscriptWatch filledIn = withLast;
    filledIn.messageCount += 250;
    EXPECT_EQ(ChatTranscriptTriggers::scrollFor(withLast, filledIn), TranscriptScrollKind::none);
    ChatTranscriptWatch newLast = filledIn;
    newLast.lastMessageID = QUuid::createUuid();
    // Compared with the watch from before the fill, so the count and the last id both differ. The
    // new id makes it glide even though 250 older rows came in the same change.
    EXPECT_EQ(ChatTranscriptTriggers::scrollFor(withLast, newLast), TranscriptScrollKind::animated);

    // The table covers the end of a run. Here the edited copy is the earlier state and the base
    // the later one, which gives the opposite step, from idle to running.
    ChatTranscriptWatch runStarts = base;
    runStarts.isRunning = false;
    EXPECT_EQ(ChatTranscriptTriggers::scrollFor(runStarts, base), TranscriptScrollKind::animated);
}

// The members are built anew for each test, so no state carries over. The base class is
// constructed before the engine and the queue and destroyed after them.
class ChatTranscriptEngineRules : public TestHomeFixture {
protected:
    AgentEngine engine;
    UserTaskQueue queue;
};

TEST_F(ChatTranscriptEngineRules, WatchSeesOnlyCountsAndTheLastText)
{
    const ChatTranscriptWatch empty = ChatTranscriptWatch::of(engine.live());
    EXPECT_EQ(empty.messageCount, 0);
    EXPECT_FALSE(empty.lastMessageText.has_value());

    QList<ChatMessage> messages = {transcriptRuleMessage("first"), transcriptRuleMessage("")};
    engine.chatRows().setMessages(messages);
    const ChatTranscriptWatch two = ChatTranscriptWatch::of(engine.live());
    // An empty last text is a value, not the absence of a last message.
    EXPECT_EQ(two.lastMessageText, std::optional<QString>(QString()));
    EXPECT_EQ(ChatTranscriptTriggers::scrollFor(empty, two), TranscriptScrollKind::animated);

    // Only the first row changes, so the count and the last text stay equal and the edit must not
    // move the view, although the engine was given a different list.
    messages[0].text = QStringLiteral("first, edited");
    engine.chatRows().setMessages(messages);
    EXPECT_EQ(ChatTranscriptTriggers::scrollFor(two, ChatTranscriptWatch::of(engine.live())), TranscriptScrollKind::none);

    engine.activity().setTraceEvents({transcriptRuleEvent()});
    engine.activity().setThinkingLines({transcriptRuleLine()});
    const ChatTranscriptWatch live = ChatTranscriptWatch::of(engine.live());
    EXPECT_EQ(live.traceEventCount, 1);
    EXPECT_EQ(live.thinkingLineCount, 1);
}

// The panel has three independent reasons to be shown: the running state, thinking lines and trace
// events. The steps take them away one at a time, so that each one is seen to hold the panel up by
// itself, and the panel goes once none is left.
TEST_F(ChatTranscriptEngineRules, LivePanelShownWhileRunningOrWhileItsLinesRemain)
{
    EXPECT_FALSE(ChatLiveRunInputs::isShown(engine.live()));
    engine.runStatusLine().setRunning(true);
    EXPECT_TRUE(ChatLiveRunInputs::isShown(engine.live()));
    engine.activity().setThinkingLines({transcriptRuleLine()});
    engine.runStatusLine().setRunning(false);
    EXPECT_TRUE(ChatLiveRunInputs::isShown(engine.live()));
    engine.activity().setThinkingLines({});
    engine.activity().setTraceEvents({transcriptRuleEvent()});
    EXPECT_TRUE(ChatLiveRunInputs::isShown(engine.live()));
    engine.activity().setTraceEvents({});
    EXPECT_FALSE(ChatLiveRunInputs::isShown(engine.live()));
}

// The flag is the conjunction of two states: the status line says running and the foreground run
// is busy. The test sees running without busy give false, both give true, and busy without running
// give false.
TEST_F(ChatTranscriptEngineRules, RunningFlagNeedsTheForegroundRun)
{
    engine.runStatusLine().setRunning(true);
    RunPartsSeed(engine.runs()).foreground().leaveBusy();
    EXPECT_FALSE(ChatLiveRunInputs::runningFlag(engine.live(), engine.runs())) << "only concurrent tasks run";
    EXPECT_FALSE(ChatLiveRunInputs::inputs(engine.live(), engine.runs(), queue).isRunning);
    // The foreground's own token and start time are handed back to it, so that the busy state is
    // the one thing this call is meant to change.
    RunPartsSeed(engine.runs()).foreground().markBusy(RunPartsSeed(engine.runs()).foreground().token(), RunPartsSeed(engine.runs()).foreground().startedAt());
    EXPECT_TRUE(ChatLiveRunInputs::inputs(engine.live(), engine.runs(), queue).isRunning);
    engine.runStatusLine().setRunning(false);
    EXPECT_FALSE(ChatLiveRunInputs::runningFlag(engine.live(), engine.runs()));
}

TEST_F(ChatTranscriptEngineRules, InputsCopyTheLiveStateAndTheToDos)
{
    // The finished item is added first and has the higher priority, so neither the order of adding
    // nor the priority would put the waiting one in front. The returned item is kept as a value
    // for its id; its status is not read again.
    const UserTaskItem done = queue.add(QStringLiteral("Ship it"), UserTaskPriority::high);
    queue.markCompleted(done.id);
    const UserTaskItem waiting = queue.add(QStringLiteral("Write docs"), UserTaskPriority::low);

    const QDateTime started = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    engine.activity().setTraceEvents({transcriptRuleEvent()});
    engine.trace().setExploredSummaryLine(QStringLiteral("Explored 2 files"));
    engine.trace().setThoughtHeaderSeconds(12);
    engine.trace().setPlannedNextStep(QStringLiteral("Run tests"));
    engine.trace().setResearchPreview(QStringLiteral("notes"));
    engine.activity().setThinkingLines({transcriptRuleLine()});
    engine.activity().setCompactLiveStatus(QStringLiteral("Writing"));
    engine.activity().setThinkingStartedAt(started);

    // The run was never started here, yet the fields are filled: the inputs carry the live state
    // whether or not isRunning is set.
    const DerozuLiveChatPanelInputs inputs = ChatLiveRunInputs::inputs(engine.live(), engine.runs(), queue);
    EXPECT_EQ(inputs.traceEvents, engine.live().traceEvents());
    EXPECT_EQ(inputs.exploredSummary, QStringLiteral("Explored 2 files"));
    EXPECT_EQ(inputs.thoughtHeaderSeconds, 12);
    EXPECT_EQ(inputs.plannedNextStep, QStringLiteral("Run tests"));
    EXPECT_EQ(inputs.researchPreview, QStringLiteral("notes"));
    EXPECT_EQ(inputs.lines, engine.live().thinkingLines());
    EXPECT_EQ(inputs.compactStatus, QStringLiteral("Writing"));
    EXPECT_EQ(inputs.startedAt, std::optional<QDateTime>(started));

    // Display order: pending before finished.
    ASSERT_EQ(inputs.todos.size(), 2);
    // toString gives lower-case hex digits, so the expected id is turned to upper case. The
    // snapshot id has no braces either, and a comparison with the plain toString() form would
    // fail.
    EXPECT_EQ(inputs.todos[0].id, waiting.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(inputs.todos[0].status, QStringLiteral("pending"));
    EXPECT_EQ(inputs.todos[0].priority, QStringLiteral("low"));
    const AgentTodoSnapshot& completed = inputs.todos[1];
    EXPECT_EQ(completed.id, done.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(completed.title, QStringLiteral("Ship it"));
    EXPECT_EQ(completed.status, QStringLiteral("completed"));
    EXPECT_EQ(completed.priority, QStringLiteral("high"));
}

TEST(ChatTranscriptLiveRules, ToDoWordsForEveryStatusAndPriority)
{
    // Five statuses times three priorities give 15 items, one for each pairing, so a word that is
    // right for one priority and wrong for another would show.
    QList<UserTaskItem> items;
    const std::pair<UserTaskStatus, const char*> statuses[] = {
        {UserTaskStatus::pending, "pending"}, {UserTaskStatus::running, "running"},
        {UserTaskStatus::completed, "completed"}, {UserTaskStatus::cancelled, "cancelled"},
        {UserTaskStatus::failed, "failed"}};
    const std::pair<UserTaskPriority, const char*> priorities[] = {
        {UserTaskPriority::high, "high"}, {UserTaskPriority::normal, "normal"}, {UserTaskPriority::low, "low"}};
    for (const auto& [status, statusWord] : statuses) {
        for (const auto& [priority, priorityWord] : priorities) {
            UserTaskItem item;
            item.id = QUuid::createUuid();
            // The title holds the expected words, for example "running/low", so the loop below can
            // check a snapshot against its own item without a second table.
            item.title = QString::fromLatin1(statusWord) + QLatin1Char('/') + QString::fromLatin1(priorityWord);
            item.status = status;
            item.priority = priority;
            items.append(item);
        }
    }
    const QList<AgentTodoSnapshot> todos = ChatLiveRunInputs::todoSnapshots(items);
    ASSERT_EQ(todos.size(), items.size());
    for (qsizetype i = 0; i < todos.size(); ++i) {
        EXPECT_EQ(todos[i].status + QLatin1Char('/') + todos[i].priority, items[i].title);
        EXPECT_EQ(todos[i].id, todos[i].id.toUpper());
        // Reading the text back as a QUuid shows that the change of form loses nothing of the id.
        EXPECT_EQ(QUuid::fromString(todos[i].id), items[i].id);
    }
}

} // namespace
