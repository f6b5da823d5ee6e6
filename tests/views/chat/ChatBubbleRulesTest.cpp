/*
 * Checks the rules that decide what a chat row shows, without building any widget. Messages, work
 * items and tasks go into ChatBubbleRules and the answers are compared: whether a row draws
 * nothing, its icon, title and language, which task it is linked to, and what the live panel is
 * given. ChatFailureWatch is asked about the same messages in the last test, where drawing a row
 * and handing it on as a failure turn out to be separate decisions. Rules about tool calls depend
 * on the tool's name having been declared first.
 */
#include "views/chat/ChatBubbleRules.h"
#include "views/chat/ChatFailureWatch.h"
#include "support/DeclaredTools.h"

#include "platform/Text.h"
#include "services/engine/AgentEngine.h"
#include "support/TestChatMessage.h"

#include <gtest/gtest.h>

namespace {

// Counts as a call only after declareToolNames has been given read_file, so a test that relies on
// this text being hidden has to declare the name beforehand.
const QString kReadCall = QStringLiteral(R"({"name": "read_file", "arguments": {"path": "/tmp/a.txt"}})");

ChatMessage bubbleRuleMessage(ChatMessageRole role, const QString& text)
{
    return testChatMessage(role, text);
}

// Fills the fields that liveTaskInputs copies with values that are easy to tell from defaults, so
// a field left out of the copy shows up as a difference. messageID stays unset, which leaves the
// job as the only link.
AgentTaskManager::ManagedTask bubbleRuleTask(const QString& title, DerozuTaskRunStatus status)
{
    AgentTaskManager::ManagedTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.status = status;
    task.jobID = QUuid::createUuid();
    task.modelName = QStringLiteral("qwen3");
    task.subStatus = QStringLiteral("Reading files");
    task.isForeground = true;
    task.thinkingStartedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    task.thinkingLines = {{QUuid::createUuid(), AgentThinkingLineKind::thought, QStringLiteral("looking"),
                           QDateTime::fromSecsSinceEpoch(1'800'000'001, Qt::UTC)}};
    return task;
}

} // namespace

TEST(ChatBubbleRules, WhichAgentRepliesShowNothing)
{
    declareToolNames({"read_file"});
    struct Case {
        const char* name;
        QString text;
        bool hidden;
    };
    // The error prefix is matched exactly, in letter case and at the first character, and it hides
    // the reply whatever follows. A call hides it only when no prose stands beside it. Empty text
    // and white space match neither rule and stay visible.
    const QList<Case> cases = {
        {"an error reply", QStringLiteral("Error: the build failed"), true},
        {"an error reply after a space", QStringLiteral(" Error: the build failed"), false},
        {"error in other letter case", QStringLiteral("ERROR: the build failed"), false},
        {"an error reply holding a call", QStringLiteral("Error: ") + kReadCall, true},
        {"a bare tool call", kReadCall, true},
        {"a call with prose around it", QStringLiteral("Reading it now.\n") + kReadCall, false},
        {"an empty reply", QString(), false},
        {"white space only", QStringLiteral(" \n\t"), false},
        {"prose", QStringLiteral("All done."), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatBubbleRules::isHiddenAgentReply(c.text), c.hidden) << c.name;

    // The rule is the agent's alone: a user may write "Error:" and a tool log may hold a call.
    EXPECT_TRUE(ChatBubbleRules::showsNothing(bubbleRuleMessage(ChatMessageRole::streaming, kReadCall)));
    EXPECT_FALSE(ChatBubbleRules::showsNothing(bubbleRuleMessage(ChatMessageRole::user, QStringLiteral("Error: x"))));
    EXPECT_FALSE(ChatBubbleRules::showsNothing(bubbleRuleMessage(ChatMessageRole::toolLog, kReadCall)));
}

TEST(ChatBubbleRules, RowsWithoutTheirDataShowNothing)
{
    ChatMessage canvas = bubbleRuleMessage(ChatMessageRole::canvas, QStringLiteral("code"));
    EXPECT_TRUE(ChatBubbleRules::showsNothing(canvas));
    // An empty content counts the same as none at all. The message's own text, "code", does not
    // make up for it.
    canvas.canvasContent = QString();
    EXPECT_TRUE(ChatBubbleRules::showsNothing(canvas));
    canvas.canvasContent = QStringLiteral("print(1)");
    EXPECT_FALSE(ChatBubbleRules::showsNothing(canvas));

    ChatMessage media = bubbleRuleMessage(ChatMessageRole::media, QStringLiteral("Image ready"));
    EXPECT_TRUE(ChatBubbleRules::showsNothing(media));
    media.mediaPath = QStringLiteral("/nowhere/cat.png"); // a missing file still has its fallback
    EXPECT_FALSE(ChatBubbleRules::showsNothing(media));

    ChatMessage plan = bubbleRuleMessage(ChatMessageRole::planChoice, QString());
    EXPECT_TRUE(ChatBubbleRules::showsNothing(plan));
    // The payload alone makes the row visible, even with an empty list of options.
    plan.planChoice = PlanChoicePayload{QUuid::createUuid(), QStringLiteral("build"), {}};
    EXPECT_FALSE(ChatBubbleRules::showsNothing(plan));

    // These roles have no data field that must be present, so they draw a row even when their text
    // is empty.
    for (const ChatMessageRole role : {ChatMessageRole::user, ChatMessageRole::toolLog, ChatMessageRole::workTrace,
                                       ChatMessageRole::jobComplete, ChatMessageRole::jobProgress})
        EXPECT_FALSE(ChatBubbleRules::showsNothing(bubbleRuleMessage(role, QString()))) << caseName(role).toStdString();
}

TEST(ChatBubbleRules, ToolLogIconByExactPrefix)
{
    // A prefix includes the space after the word and is case-sensitive: "Read" alone,
    // "Searched:web" and "Ran ssh" all miss. Text that matches no prefix, the empty string
    // included, gets checkmark.circle.
    const QList<std::pair<QString, QString>> cases = {
        {"Read main.swift", "doc.text"},
        {"read main.swift", "checkmark.circle"},
        {"Read", "checkmark.circle"},
        {"Grepped 3 files", "magnifyingglass"},
        {"Searched the web", "magnifyingglass"},
        {"Searched:web", "checkmark.circle"},
        {"Ran terminal command", "terminal"},
        {"Ran SSH on host", "terminal"},
        {"Ran ssh on host", "checkmark.circle"},
        {"Edited a.c", "pencil"},
        {"Wrote b.c", "pencil"},
        {"Explored 4 files", "chart.bar"},
        {" Read main.swift", "checkmark.circle"},
        {"", "checkmark.circle"},
    };
    for (const auto& [text, icon] : cases)
        EXPECT_EQ(ChatBubbleRules::toolLogIcon(text), icon) << text.toStdString();
}

TEST(ChatBubbleRules, ToolLogTitleIsTheFirstLineCutAt56Characters)
{
    const QString eighty = QString(80, QLatin1Char('x'));
    EXPECT_EQ(ChatBubbleRules::toolLogTitle(eighty + QStringLiteral("\nmore")), QString(56, QLatin1Char('x')));
    // The title ends at the first line break, and a carriage return before it is dropped as well.
    // A log that begins with a line break has an empty title, since the second line is never used
    // instead.
    EXPECT_EQ(ChatBubbleRules::toolLogTitle(QStringLiteral("Ran terminal\nline 2\nline 3")), QStringLiteral("Ran terminal"));
    EXPECT_EQ(ChatBubbleRules::toolLogTitle(QStringLiteral("Ran terminal\r\nline 2")), QStringLiteral("Ran terminal"));
    EXPECT_EQ(ChatBubbleRules::toolLogTitle(QStringLiteral("\nsecond")), QString());
    EXPECT_EQ(ChatBubbleRules::toolLogTitle(QStringLiteral("short")), QStringLiteral("short"));

    // Characters as the user sees them: a family emoji is one, however many code units.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    // One family is four emoji of two UTF-16 units each with three joiners between them, 11 units
    // in all. Cutting at 56 units would leave five families and half an emoji, while cutting by
    // visible characters keeps 56 whole families.
    const QString title = ChatBubbleRules::toolLogTitle(family.repeated(70));
    EXPECT_EQ(Text::length(title), 56);
    EXPECT_EQ(title, family.repeated(56));
}

TEST(ChatBubbleRules, CanvasLanguageAndWorkTraceContent)
{
    // No path gives "Code", a known extension gives its language, and a path with an unknown
    // extension gives "Plain Text", so a missing path and an unknown type stay apart.
    EXPECT_EQ(ChatBubbleRules::canvasLanguage(std::nullopt), QStringLiteral("Code"));
    EXPECT_EQ(ChatBubbleRules::canvasLanguage(QStringLiteral("/p/app/main.py")), QStringLiteral("Python"));
    EXPECT_EQ(ChatBubbleRules::canvasLanguage(QStringLiteral("/p/notes.unknownext")), QStringLiteral("Plain Text"));

    // The item is filled in step by step, and each new field replaces the answer before it: detail
    // wins over path, and path wins over label.
    AgentWorkItem item;
    item.label = QStringLiteral("Read main.c");
    EXPECT_EQ(ChatBubbleRules::workTraceContent(item), QStringLiteral("Read main.c"));
    item.path = QStringLiteral("/p/main.c");
    EXPECT_EQ(ChatBubbleRules::workTraceContent(item), QStringLiteral("/p/main.c"));
    item.detail = QStringLiteral("42 lines");
    EXPECT_EQ(ChatBubbleRules::workTraceContent(item), QStringLiteral("42 lines"));
}

TEST(ChatBubbleRules, LinkedTaskByMessageFirstThenJob)
{
    AgentEngine engine;
    AgentTaskManager& tasks = engine.taskManager();
    ChatMessage message = bubbleRuleMessage(ChatMessageRole::user, QStringLiteral("build it"));

    AgentTaskManager::ManagedTask byJob = bubbleRuleTask(QStringLiteral("by job"), DerozuTaskRunStatus::running);
    AgentTaskManager::ManagedTask byMessage = bubbleRuleTask(QStringLiteral("by message"), DerozuTaskRunStatus::done);
    byMessage.messageID = message.id;
    // The message now matches both tasks, one through its jobID and one through its own id, so the
    // result depends only on which link is tried first.
    message.jobID = byJob.jobID;

    tasks.setTasks({byJob});
    ASSERT_TRUE(ChatBubbleRules::linkedTask(tasks, message));
    EXPECT_EQ(ChatBubbleRules::linkedTask(tasks, message)->title, QStringLiteral("by job"));

    // byMessage comes second in the list and is already done, and it is still chosen. Neither the
    // order nor the status of the tasks plays a part.
    tasks.setTasks({byJob, byMessage});
    EXPECT_EQ(ChatBubbleRules::linkedTask(tasks, message)->title, QStringLiteral("by message"));

    // The remaining task is linked through its job alone, so without a jobID on the message
    // nothing matches and the result is empty.
    message.jobID.reset();
    tasks.setTasks({byJob});
    EXPECT_FALSE(ChatBubbleRules::linkedTask(tasks, message));
}

TEST(ChatBubbleRules, LiveTaskInputsShowTheTaskAloneRunningByItsStatus)
{
    AgentTaskManager::ManagedTask task = bubbleRuleTask(QStringLiteral("Build notes"), DerozuTaskRunStatus::running);
    DerozuLiveChatPanelInputs inputs = ChatBubbleRules::liveTaskInputs(task);
    EXPECT_TRUE(inputs.isRunning);
    // Events, summary, seconds and to-dos are not taken from the task and must stay empty or zero.
    // What the task does supply is its lines, status text, start time and a single entry
    // describing itself.
    EXPECT_TRUE(inputs.traceEvents.isEmpty());
    EXPECT_TRUE(inputs.exploredSummary.isEmpty());
    EXPECT_EQ(inputs.thoughtHeaderSeconds, 0);
    EXPECT_TRUE(inputs.todos.isEmpty());
    EXPECT_EQ(inputs.lines, task.thinkingLines);
    EXPECT_EQ(inputs.compactStatus, QStringLiteral("Reading files"));
    EXPECT_EQ(inputs.startedAt, task.thinkingStartedAt);
    ASSERT_EQ(inputs.tasks.size(), 1);
    EXPECT_EQ(inputs.tasks.first(), (DerozuActiveTask{task.id, task.title, task.modelName, task.subStatus,
                                                      DerozuTaskRunStatus::running, true}));

    // Queued counts as not running, just like the three finished states, although such a task has
    // yet to start.
    for (const DerozuTaskRunStatus status : {DerozuTaskRunStatus::done, DerozuTaskRunStatus::failed,
                                             DerozuTaskRunStatus::queued, DerozuTaskRunStatus::cancelled}) {
        task.status = status;
        EXPECT_FALSE(ChatBubbleRules::liveTaskInputs(task).isRunning);
    }
}

// A row's failure kind, set by the engine when it wrote the row, decides what the chat
// draws and what the failure watch hands on, whatever the row's words say.
TEST(ChatBubbleRules, TheFailureKindNotTheWordingDecides)
{
    struct Case {
        const char* name;
        QString text;
        ChatFailureKind kind;
        bool drawsNothing;
        bool watched;
    };
    // Drawing and handing on vary separately: a quiet failure is handed on without being drawn, a
    // kept one is both, and a recoverable notice is only drawn. The second text would be hidden by
    // isHiddenAgentReply, but the row's kind says it is no failure, so it is drawn.
    const QList<Case> cases = {
        {"a quiet failure in plain words", QStringLiteral("All done."), ChatFailureKind::quiet, true, true},
        {"a reply that only begins like an error", QStringLiteral("Error: is the word you asked about"),
         ChatFailureKind::none, false, true},
        {"a kept failure is drawn", QStringLiteral("Error: no model"), ChatFailureKind::failed, false, true},
        {"a recoverable notice is drawn and not handed on", QStringLiteral("✅ Built"), ChatFailureKind::recoverable,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatMessage message = bubbleRuleMessage(ChatMessageRole::assistant, c.text);
        // Set after the message has been made, so the kind under test replaces whatever the helper
        // may have put there.
        message.failure = c.kind;
        EXPECT_EQ(ChatBubbleRules::showsNothing(message), c.drawsNothing);
        EXPECT_EQ(ChatFailureWatch::readsAsFailure(message), c.watched);
    }
}
