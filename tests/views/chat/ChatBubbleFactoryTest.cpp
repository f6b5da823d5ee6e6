/*
 * Builds real chat rows through a ChatBubbleFactory and reads back the widget class, text,
 * buttons, menu and geometry that each message leads to. A test fills in a ChatMessage, passes it
 * to the fixture's makeRow, which lays the row out 600 wide inside a shown host, and casts the
 * result to the bubble class it expects. Clicks and menu actions are then checked by their effect
 * on the engine, the workspace, the clipboard or the recording gateway. Editing and resending
 * reach the gateway while deleting reaches the engine, so tests that do both must fill both sides.
 * Effects that arrive on a later event-loop turn need processEvents before they are read.
 */
#include "ChatBubbleFixture.h"

#include "services/jobs/AgentTaskManager.h"
#include "theme/StudioTheme.h"
#include "views/agent/MessageFeedbackBar.h"
#include "views/agent/PlanChoiceView.h"
#include "views/chat/ChatAgentBubble.h"
#include "views/chat/ChatAttachmentChips.h"
#include "views/chat/ChatBubbleActionBar.h"
#include "views/chat/ChatRoundedCard.h"
#include "views/chat/ChatMediaCard.h"
#include "views/chat/ChatUserBubble.h"
#include "views/chat/CollapsibleCodeBlock.h"
#include "views/chat/CollapsibleLogBlock.h"
#include "views/chat/FormattedAgentBubble.h"
#include "views/common/SelectableTextView.h"
#include "views/workbench/CanvasChatChip.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTextCursor>
#include <QToolButton>

namespace {

// Counts as a tool call because the fixture declares the name list_dir. A reply made of this text
// alone gets an empty row, while prose next to it makes the row visible.
const QString kBubbleToolCall = QStringLiteral(R"({"name": "list_dir", "arguments": {"path": "/tmp"}})");

ChatMessage bubbleMessage(ChatMessageRole role, const QString& text)
{
    return testChatMessage(role, text);
}

// Keeps the order of the buttons, so comparing the result with a list checks the order and the
// absence of extra buttons as well as the wording.
QStringList bubbleToolTips(const ChatBubbleActionBar* bar)
{
    QStringList tips;
    for (const QToolButton* button : bar->buttons())
        tips << button->toolTip();
    return tips;
}

// Every call draws a new id and jobID and leaves messageID alone, so the task can be matched to a
// message through its job until a test sets messageID as well.
AgentTaskManager::ManagedTask bubbleTask(const QString& title, DerozuTaskRunStatus status)
{
    AgentTaskManager::ManagedTask task;
    task.id = QUuid::createUuid();
    task.jobID = QUuid::createUuid();
    task.title = title;
    task.status = status;
    task.subStatus = QStringLiteral("Working");
    // The panel hands this value on as the fallback when it asks for its expanded state.
    // UserBubbleFollowsItsLiveTask expects to find exactly this false in bindingRequests.
    task.thinkingExpanded = false;
    return task;
}

} // namespace

TEST_F(ChatBubbleTest, EveryRoleGetsItsRow)
{
    // The canvas, plan and media messages need their own data field filled in, since without it
    // the factory returns an empty row and the casts below would fail.
    ChatMessage canvas = bubbleMessage(ChatMessageRole::canvas, QString());
    canvas.canvasContent = QStringLiteral("let x = 1");
    ChatMessage plan = bubbleMessage(ChatMessageRole::planChoice, QString());
    plan.planChoice = PlanChoicePayload{QUuid::createUuid(), QStringLiteral("build"), {}};
    ChatMessage media = bubbleMessage(ChatMessageRole::media, QStringLiteral("Image ready"));
    // The file is never written, so the media row has to be the fallback and not the picture card.
    media.mediaPath = testHome.path(QStringLiteral("gone.png"));

    EXPECT_TRUE(qobject_cast<ChatUserBubble*>(makeRow(bubbleMessage(ChatMessageRole::user, "hi"))));
    EXPECT_TRUE(qobject_cast<ChatAgentBubble*>(makeRow(bubbleMessage(ChatMessageRole::assistant, "hello"))));
    EXPECT_TRUE(qobject_cast<ChatAgentBubble*>(makeRow(bubbleMessage(ChatMessageRole::streaming, "hel"))));
    EXPECT_TRUE(qobject_cast<CollapsibleLogBlock*>(makeRow(bubbleMessage(ChatMessageRole::toolLog, "Read a"))));
    EXPECT_TRUE(qobject_cast<CanvasChatChip*>(makeRow(canvas)));
    EXPECT_TRUE(qobject_cast<PlanChoiceView*>(makeRow(plan)));
    EXPECT_TRUE(qobject_cast<ChatMediaFallback*>(makeRow(media)));
    EXPECT_TRUE(qobject_cast<ChatRoundedCard*>(makeRow(bubbleMessage(ChatMessageRole::jobComplete, "done"))));
    EXPECT_TRUE(qobject_cast<ChatRoundedCard*>(makeRow(bubbleMessage(ChatMessageRole::jobProgress, "50%"))));
    // A work trace without a workItem is a plain label. ToolLogAndWorkTraceRows covers the one
    // with an item, which holds a log block inside its row.
    EXPECT_TRUE(qobject_cast<QLabel*>(makeRow(bubbleMessage(ChatMessageRole::workTrace, "Reading"))));
}

// A hidden message keeps a widget of its own, so rows and messages can still be paired one to one.
// The row is marked as empty and has no height and no children.
TEST_F(ChatBubbleTest, HiddenMessagesStillGetAnEmptyRow)
{
    // Each entry lacks something different: the first is error text, the second a bare call, and
    // the canvas, media and plan messages have no content, path or payload, although two of those
    // carry ordinary text.
    const QList<ChatMessage> hidden = {
        bubbleMessage(ChatMessageRole::assistant, QStringLiteral("Error: no model answered")),
        bubbleMessage(ChatMessageRole::streaming, kBubbleToolCall),
        bubbleMessage(ChatMessageRole::canvas, QStringLiteral("code")),
        bubbleMessage(ChatMessageRole::media, QStringLiteral("Image")),
        bubbleMessage(ChatMessageRole::planChoice, QString()),
    };
    for (const ChatMessage& message : hidden) {
        QWidget* row = makeRow(message);
        ASSERT_TRUE(row) << caseName(message.role).toStdString();
        EXPECT_TRUE(ChatBubbleFactory::isEmptyRow(row)) << message.text.toStdString();
        // makeRow gives a row the height of its size hint, so a zero here shows that the row
        // itself asks for no room in the transcript.
        EXPECT_EQ(row->height(), 0);
        EXPECT_TRUE(row->findChildren<QWidget*>().isEmpty());
    }
    // Shown after all: the error after a space, and an empty reply without a call.
    for (const QString& text : {QStringLiteral(" Error: no model answered"), QString()}) {
        // The error prefix must stand at the very start of the text, so one leading space is
        // enough to show the reply. An empty reply is shown too, because only error text or a bare
        // call hides it.
        auto* bubble = qobject_cast<ChatAgentBubble*>(makeRow(bubbleMessage(ChatMessageRole::assistant, text)));
        ASSERT_TRUE(bubble) << text.toStdString();
        EXPECT_TRUE(bubble->feedbackBar());
        ASSERT_TRUE(bubble->actionBar());
        EXPECT_EQ(bubbleToolTips(bubble->actionBar()), (QStringList{"Copy", "Delete"}));
    }
    // The same prefix in a user's message hides nothing, as the rule covers agent replies alone.
    EXPECT_TRUE(qobject_cast<ChatUserBubble*>(makeRow(bubbleMessage(ChatMessageRole::user, "Error: mine"))));
}

TEST_F(ChatBubbleTest, UserBubbleShowsChipsTextAndActions)
{
    // Only the folder is created on disk. The chip for notes.txt is expected to have its name and
    // thumbnail label although no such file exists.
    QDir().mkpath(testHome.path(QStringLiteral("Project/")));
    ChatMessage message = bubbleMessage(ChatMessageRole::user, QString());
    // The last field of each attachment decides between folderChip and fileChip. The folder's path
    // ends in a slash, and its chip must still read "Project" and not an empty last path part.
    message.attachments = {ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(testHome.path("Project/")), true},
                           ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(testHome.path("notes.txt")), false}};
    auto* bubble = qobject_cast<ChatUserBubble*>(makeRow(message));
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(bubble->attachmentChips());
    // isVisible is false for any child of a hidden parent, so this says something about the bubble
    // only because the host and the row have both been shown by now.
    EXPECT_FALSE(bubble->textView()->isVisible()); // no text: the chips alone
    const QList<QWidget*> chips = bubble->attachmentChips()->chips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(0)->objectName(), QStringLiteral("folderChip"));
    EXPECT_EQ(chips.at(0)->findChild<QLabel*>("attachmentName")->text(), QStringLiteral("Project"));
    EXPECT_EQ(chips.at(1)->objectName(), QStringLiteral("fileChip"));
    EXPECT_EQ(chips.at(1)->findChild<QLabel*>("attachmentName")->text(), QStringLiteral("notes.txt"));
    EXPECT_TRUE(chips.at(1)->findChild<QLabel*>("attachmentThumb"));

    ASSERT_TRUE(bubble->actionBar());
    // The bar and the menu are two separate lists. The menu has "Edit & Reapply" in addition, and
    // it says "Reapply" and "Edit" where the bar says "Redo from here" and "Edit message".
    EXPECT_EQ(bubbleToolTips(bubble->actionBar()), (QStringList{"Copy", "Redo from here", "Edit message", "Delete"}));
    EXPECT_EQ(menuTitles(bubble), (QStringList{"Copy", "Reapply", "Edit", "Edit & Reapply", "Delete"}));
    // Over the top-right corner, 6 points in from each edge.
    const QRect bar = bubble->actionBar()->geometry();
    // QRect::right() is the last column inside the rectangle, hence the extra 1: a row 600 wide
    // ends at column 599, and an inset of 6 puts the bar's last column at 593. top() needs no such
    // correction.
    EXPECT_EQ(bar.right(), bubble->width() - 1 - ChatUserBubble::kActionInset);
    EXPECT_EQ(bar.top(), ChatUserBubble::kActionInset);

    // Neither text nor attachments nor task: still a padded bubble with its actions.
    auto* bare = qobject_cast<ChatUserBubble*>(makeRow(bubbleMessage(ChatMessageRole::user, QString())));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->attachmentChips());
    EXPECT_GE(bare->sizeHint().height(), 28);
    EXPECT_TRUE(bare->actionBar());
}

// Runs the menu actions one after another on a single row, so each step starts from what the one
// before left behind and the order of the steps matters.
TEST_F(ChatBubbleTest, UserBubbleMenuEditsReappliesAndDeletes)
{
    const ChatMessage first = bubbleMessage(ChatMessageRole::user, QStringLiteral("make a timer"));
    const ChatMessage reply = bubbleMessage(ChatMessageRole::assistant, QStringLiteral("Done."));
    // The controller edits and resends against the gateway's chat, while Delete works on the
    // engine's rows. The two share nothing, so both are given the same messages.
    gateway->chat = {first, reply};
    engine.chatRows().setMessages({first, reply});
    QWidget* row = makeRow(first);

    menuAction(row, QStringLiteral("Edit"))->trigger();
    EXPECT_EQ(controller->editingMessageID(), first.id);
    EXPECT_EQ(controller->input(), QStringLiteral("make a timer"));
    // Leaves edit mode again. Otherwise editingMessageID would already equal first.id, and the
    // check after "Edit & Reapply" would pass even if that action did nothing.
    controller->cancelEditingMessage();

    // "Edit & Reapply": the edit now, the send on the next turn, in place of the message.
    menuAction(row, QStringLiteral("Edit & Reapply"))->trigger();
    EXPECT_EQ(controller->editingMessageID(), first.id);
    // No send may have happened inside trigger() itself. It shows up only after processEvents has
    // run the queued work.
    EXPECT_TRUE(gateway->callsOf(RecordingChatGateway::Call::Kind::send).isEmpty());
    QCoreApplication::processEvents();
    const auto sends = gateway->callsOf(RecordingChatGateway::Call::Kind::send);
    ASSERT_EQ(sends.size(), 1);
    EXPECT_EQ(sends.first().text, QStringLiteral("make a timer"));
    // Resending drops the old message together with the reply that followed it, which leaves the
    // gateway's chat empty.
    EXPECT_TRUE(gateway->chat.isEmpty());

    // Filled again because the previous step emptied it, and Reapply needs the message to be
    // there.
    gateway->chat = {first, reply};
    menuAction(row, QStringLiteral("Reapply"))->trigger();
    // The recorded calls add up over the whole test, so 2 means one new send. There is no
    // processEvents before this check: plain Reapply sends within trigger().
    EXPECT_EQ(gateway->callsOf(RecordingChatGateway::Call::Kind::send).size(), 2);

    menuAction(row, QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("make a timer"));

    menuAction(row, QStringLiteral("Delete"))->trigger();
    // The deletion takes effect on a later turn. Only the chosen message goes, and the reply after
    // it stays in the engine's list.
    QCoreApplication::processEvents();
    ASSERT_EQ(engine.live().messages().size(), 1);
    EXPECT_EQ(engine.live().messages().first().id, reply.id);
}

// The row is made once and never passed to factory->update. Each change below comes from setTasks
// alone, so the bubble has to follow the task manager by itself.
TEST_F(ChatBubbleTest, UserBubbleFollowsItsLiveTask)
{
    ChatMessage message = bubbleMessage(ChatMessageRole::user, QStringLiteral("build it"));
    AgentTaskManager::ManagedTask byJob = bubbleTask(QStringLiteral("by job"), DerozuTaskRunStatus::running);
    // The only link at first: the task has no messageID, so it is found through the job the
    // message belongs to.
    message.jobID = byJob.jobID;
    engine.taskManager().setTasks({byJob});

    auto* bubble = qobject_cast<ChatUserBubble*>(makeRow(message));
    ASSERT_TRUE(bubble && bubble->taskPanel());
    EXPECT_EQ(bubble->taskPanel()->inputs().tasks.first().title, QStringLiteral("by job"));
    EXPECT_TRUE(bubble->taskPanel()->inputs().isRunning);
    // The fixture's callback notes each request for an expanded state. Making the row must ask
    // exactly once, for this task's id.
    ASSERT_EQ(bindingRequests.size(), 1);
    EXPECT_EQ(bindingRequests.first(), std::make_pair(byJob.id, false)); // the task's own default

    // A task linked to the message itself wins over the job's, as soon as it appears.
    AgentTaskManager::ManagedTask byMessage = bubbleTask(QStringLiteral("by message"), DerozuTaskRunStatus::running);
    byMessage.messageID = message.id;
    // byJob still matches and still comes first in the list, so the switch to byMessage shows that
    // the kind of link decides and not the position.
    engine.taskManager().setTasks({byJob, byMessage});
    // The panel is fetched from the bubble again after each setTasks and no pointer to it is kept,
    // so the test does not depend on whether the bubble reuses or replaces it.
    ASSERT_TRUE(bubble->taskPanel());
    EXPECT_EQ(bubble->taskPanel()->inputs().tasks.first().title, QStringLiteral("by message"));

    // Its running flag is the task's status alone.
    byMessage.status = DerozuTaskRunStatus::done;
    // A finished task keeps its panel and only the running flag drops. The panel disappears when
    // no linked task is left, as the empty list below shows.
    engine.taskManager().setTasks({byJob, byMessage});
    EXPECT_FALSE(bubble->taskPanel()->inputs().isRunning);

    engine.taskManager().setTasks({});
    EXPECT_FALSE(bubble->taskPanel());
}

// While a reply streams it has a thinking label but neither feedback nor action bar, and Copy and
// Delete are reachable through the menu alone. Once finished, the label's row is gone and both
// bars are there.
TEST_F(ChatBubbleTest, AgentBubblesStreamingAndFinished)
{
    auto* streaming = qobject_cast<ChatAgentBubble*>(makeRow(bubbleMessage(ChatMessageRole::streaming, "Work")));
    ASSERT_TRUE(streaming);
    ASSERT_TRUE(streaming->thinkingLabel());
    EXPECT_EQ(streaming->thinkingLabel()->text(), QStringLiteral("Thinking…"));
    EXPECT_FALSE(streaming->feedbackBar());
    EXPECT_FALSE(streaming->actionBar());
    EXPECT_EQ(menuTitles(streaming), (QStringList{"Copy", "Delete"}));

    // Prose in front of the call keeps this reply visible, and the formatted view's model still
    // holds the whole text with the call in it.
    const ChatMessage reply = bubbleMessage(ChatMessageRole::assistant, QStringLiteral("All set.\n") + kBubbleToolCall);
    engine.chatRows().setMessages({reply});
    auto* finished = qobject_cast<ChatAgentBubble*>(makeRow(reply));
    ASSERT_TRUE(finished);
    EXPECT_FALSE(finished->thinkingRow());
    ASSERT_TRUE(finished->feedbackBar());
    EXPECT_EQ(finished->feedbackBar()->messageID(), reply.id);
    EXPECT_EQ(finished->formatted()->model().text(), reply.text);
    const QRect bar = finished->actionBar()->geometry();
    EXPECT_EQ(bar.right(), finished->width() - 1 - ChatAgentBubble::kActionInset);
    EXPECT_EQ(bar.top(), ChatAgentBubble::kActionInset);

    // Copy takes the text as written, tool call and all.
    finished->actionBar()->buttons().first()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), reply.text);
    menuAction(finished, QStringLiteral("Delete"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine.live().messages().isEmpty());
}

// The action bar stands over the bubble's top-trailing corner; whatever the width and
// whatever the message begins with, its text starts below the bar, so the first line is
// never under the buttons.
TEST_F(ChatBubbleTest, TheActionBarNeverCoversTheFirstLine)
{
    const QString longLine = QStringLiteral("TCP and UDP both carry data between programs over IP, but they make "
                                            "opposite promises about order and loss.");
    const struct {
        const char* name;
        ChatMessageRole role;
        QString text;
    } messages[] = {
        {"user prose", ChatMessageRole::user, longLine},
        {"short user text", ChatMessageRole::user, QStringLiteral("Hi")},
        {"agent prose", ChatMessageRole::assistant, longLine},
        {"agent reply opening with code", ChatMessageRole::assistant,
         QStringLiteral("```\nnc -u 127.0.0.1 9000\n```\nThat sends one datagram.")},
    };
    for (const int width : {300, 600}) {
        for (const auto& m : messages) {
            SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(width));
            // Calls the factory directly because makeRow always lays a row out at 600, and this
            // test needs two widths.
            QWidget* row = factory->make(bubbleMessage(m.role, m.text), &host);
            // heightForWidth returns -1 for a widget whose height does not depend on its width,
            // and the size hint is used in that case.
            row->resize(width, row->heightForWidth(width) > 0 ? row->heightForWidth(width) : row->sizeHint().height());
            row->show();
            // Lets pending layout work finish, so that the positions read below are the final
            // ones.
            QCoreApplication::processEvents();
            const auto* bar = row->findChild<ChatBubbleActionBar*>();
            ASSERT_TRUE(bar);
            // geometry() is relative to the bar's parent, and it is compared with row coordinates
            // below, so this relies on the bar being a direct child of the row.
            const QRect barRect = bar->geometry();
            EXPECT_LE(barRect.right(), width - 1);
            // Every piece of text the bubble shows lies below the bar.
            int pieces = 0;
            for (const QWidget* text : row->findChildren<QWidget*>()) {
                // Prose and code blocks are the two kinds of widget that carry message text here.
                // Containers must be skipped, since the bubble's own frame lies under the bar and
                // would always overlap it.
                if (!qobject_cast<const SelectableTextView*>(text) && !qobject_cast<const CollapsibleCodeBlock*>(text))
                    continue;
                if (!text->isVisibleTo(row))
                    continue;
                ++pieces;
                // Text views can sit several levels deep, so their position is converted to row
                // coordinates before it is compared with the bar.
                const QRect inRow(text->mapTo(row, QPoint(0, 0)), text->size());
                EXPECT_FALSE(inRow.intersects(barRect))
                    << "text at y " << inRow.top() << " under the bar reaching to y " << barRect.bottom();
            }
            // Without this the test would pass on a row in which no text widget was found, as the
            // loop would have checked nothing.
            EXPECT_GE(pieces, 1);
            // The host owns every row and outlives the loop, so each row is removed before the
            // next one is made.
            delete row;
        }
    }
}

// DUZIVE's own reply shows its emphasis as emphasis; the same text from the model is
// shown as the model wrote it.
TEST_F(ChatBubbleTest, OwnWordsShowTheirEmphasisAndModelTextItsMarks)
{
    // Holds one bold span and one code span. Both rows get this text, and appWritten is what makes
    // the first one render the marks and the second one show them.
    const QString text = QStringLiteral("📁 **Created HelloNotes** in `Projects`");
    ChatMessage own = bubbleMessage(ChatMessageRole::assistant, text);
    own.appWritten = true;
    const ChatMessage model = bubbleMessage(ChatMessageRole::assistant, text);
    engine.chatRows().setMessages({own, model});

    auto* ownRow = qobject_cast<ChatAgentBubble*>(makeRow(own));
    auto* modelRow = qobject_cast<ChatAgentBubble*>(makeRow(model));
    ASSERT_TRUE(ownRow && modelRow);
    const SelectableTextView* ownProse = ownRow->formatted()->findChild<SelectableTextView*>();
    const SelectableTextView* modelProse = modelRow->formatted()->findChild<SelectableTextView*>();
    ASSERT_TRUE(ownProse && modelProse);
    EXPECT_EQ(ownProse->content(), QStringLiteral("📁 Created HelloNotes in Projects"));
    EXPECT_EQ(modelProse->content(), text);

    QTextCursor cursor(ownProse->document());
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // letter wanted. The folder emoji takes two UTF-16 units and the space one, which puts
    // "Created" at index 3 and the cursor at 4.
    cursor.setPosition(int(ownProse->content().indexOf(QStringLiteral("Created"))) + 1);
    EXPECT_GE(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(int(ownProse->content().indexOf(QStringLiteral("Projects"))) + 1);
    // A code span may be marked either by the fixed-pitch flag or by naming font families, and
    // either one is accepted.
    EXPECT_TRUE(cursor.charFormat().fontFixedPitch() || !cursor.charFormat().fontFamilies().toStringList().isEmpty());
    // Laid out with its formats: as tall as the text it shows needs, at any width.
    EXPECT_GT(ownProse->heightForWidth(120), ownProse->heightForWidth(600));

    // Copy still gives the text as it is kept.
    ownRow->actionBar()->buttons().first()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

// update returns true when the row now shows the message, and false when the caller has to make a
// new row. The cases below fix where that border runs.
TEST_F(ChatBubbleTest, UpdateKeepsAStreamingBubbleAndTakesItsText)
{
    ChatMessage message = bubbleMessage(ChatMessageRole::streaming, QStringLiteral("Let me"));
    QWidget* row = makeRow(message);
    message.text = QStringLiteral("Let me look at the project.");
    EXPECT_TRUE(factory->update(row, message));
    auto* bubble = qobject_cast<ChatAgentBubble*>(row);
    EXPECT_EQ(bubble->formatted()->model().text(), message.text);
    EXPECT_EQ(bubble->message().text, message.text);
    // Compares the whole message, so the factory must remember every field of the latest version
    // and not only the text on display.
    EXPECT_EQ(ChatBubbleFactory::messageOf(row), message);

    // Unchanged: nothing to do.
    EXPECT_TRUE(factory->update(row, message));

    // What changes the row's parts needs a new row.
    ChatMessage finished = message;
    // A finished reply has a feedback bar and an action bar and no thinking label, so a change of
    // role cannot be made within the same row.
    finished.role = ChatMessageRole::assistant;
    EXPECT_FALSE(factory->update(row, finished));
    ChatMessage failed = message;
    // Error text would turn a visible bubble into a hidden reply, which is a different kind of
    // row.
    failed.text = QStringLiteral("Error: timed out");
    EXPECT_FALSE(factory->update(row, failed));
    // Role and text match the row, but the id is that of another message, and a row is never
    // handed from one message to another.
    ChatMessage other = bubbleMessage(ChatMessageRole::streaming, message.text);
    EXPECT_FALSE(factory->update(row, other));

    // A reply hidden while it is only a call stays an empty row until prose arrives.
    ChatMessage call = bubbleMessage(ChatMessageRole::streaming, kBubbleToolCall);
    QWidget* empty = makeRow(call);
    // With a trailing space the text is still nothing but a call, so the empty row remains right
    // and update accepts it. Prose then needs a real bubble.
    call.text = kBubbleToolCall + QStringLiteral(" ");
    EXPECT_TRUE(factory->update(empty, call));
    call.text = QStringLiteral("Listing the folder.");
    EXPECT_FALSE(factory->update(empty, call));

    EXPECT_FALSE(factory->update(&host, message)); // a widget the factory did not make
}

// Resolving a plan and changing a user's text both happen within the existing row. Adding
// attachments does not, because the bubble then needs chips it was built without.
TEST_F(ChatBubbleTest, UpdateTakesAPlanChoiceResolutionAndUserText)
{
    PlanOption option{QUuid::createUuid(), 1, QStringLiteral("Simple"), QStringLiteral("One file.")};
    ChatMessage plan = bubbleMessage(ChatMessageRole::planChoice, QString());
    plan.planChoice = PlanChoicePayload{QUuid::createUuid(), QStringLiteral("build a clock"), {option}};
    QWidget* row = makeRow(plan);
    plan.planChoiceResolved = true;
    plan.planChoiceSelectionLabel = QStringLiteral("Plan 1");
    ASSERT_TRUE(factory->update(row, plan));
    EXPECT_TRUE(qobject_cast<PlanChoiceView*>(row)->isResolved());

    ChatMessage user = bubbleMessage(ChatMessageRole::user, QStringLiteral("first"));
    QWidget* userRow = makeRow(user);
    user.text = QStringLiteral("second");
    ASSERT_TRUE(factory->update(userRow, user));
    EXPECT_EQ(qobject_cast<ChatUserBubble*>(userRow)->textView()->content(), QStringLiteral("second"));
    user.attachments = {ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile("/tmp/a.png"), false}};
    EXPECT_FALSE(factory->update(userRow, user));
}

TEST_F(ChatBubbleTest, ToolLogAndWorkTraceRows)
{
    // "Ran SSH " has 8 characters and a title is cut at 56, which leaves room for 48 of the 80
    // x's. The content keeps the complete log with its second line, and the icon follows from the
    // prefix.
    const QString log = QStringLiteral("Ran SSH ") + QString(80, QLatin1Char('x')) + QStringLiteral("\noutput");
    auto* block = qobject_cast<CollapsibleLogBlock*>(makeRow(bubbleMessage(ChatMessageRole::toolLog, log)));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->title(), (QStringLiteral("Ran SSH ") + QString(48, QLatin1Char('x'))));
    EXPECT_EQ(block->content(), log);
    EXPECT_EQ(block->icon(), QStringLiteral("terminal"));
    EXPECT_EQ(block->tint(), StudioTheme::systemGreen());
    EXPECT_FALSE(block->isExpanded());

    // The text is set to a word that must not appear: when a workItem is present, title and
    // content come from the item. Without a detail the content is the item's path.
    ChatMessage trace = bubbleMessage(ChatMessageRole::workTrace, QStringLiteral("ignored"));
    trace.workItem = AgentWorkItem{QUuid::createUuid(), AgentWorkItemKind::edit, QStringLiteral("Edited main.c"),
                                   QStringLiteral("/p/main.c"), QString(), QDateTime::currentDateTimeUtc()};
    QWidget* traceRow = makeRow(trace);
    // The block's position is checked at the end of the test and is valid only after the row's
    // layout has run.
    QCoreApplication::processEvents();
    auto* traceBlock = traceRow->findChild<CollapsibleLogBlock*>();
    ASSERT_TRUE(traceBlock);
    EXPECT_EQ(traceBlock->title(), QStringLiteral("Edited main.c"));
    EXPECT_EQ(traceBlock->content(), QStringLiteral("/p/main.c"));
    EXPECT_EQ(traceBlock->icon(), icon(AgentWorkItemKind::edit));
    EXPECT_EQ(traceBlock->tint(), StudioTheme::systemCyan());
    EXPECT_FALSE(traceBlock->isExpanded());
    EXPECT_EQ(traceBlock->geometry().left(), 4);
}

TEST_F(ChatBubbleTest, CanvasRowOpensTheCanvasOnClickOnly)
{
    ChatMessage message = bubbleMessage(ChatMessageRole::canvas, QString());
    message.canvasContent = QStringLiteral("print(1)\n");
    // Starts on a panel other than the canvas, so that a row which opened the canvas on being
    // shown would be noticed.
    workspace.setMainPanel(MainPanel::terminal);
    auto* chip = qobject_cast<CanvasChatChip*>(makeRow(message));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->titleText(), QStringLiteral("Code"));
    // Shown (the row came into view): the centre stays where the user left it.
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    EXPECT_EQ(workspace.canvasContent(), QString());

    chip->openButton()->click();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    // With no path to judge by, the language falls back to "Code". The .py path at the end of the
    // test gives "Python".
    EXPECT_EQ(workspace.canvasLanguage(), QStringLiteral("Code"));
    EXPECT_FALSE(workspace.canvasPath());
    EXPECT_EQ(workspace.canvasContent(), QStringLiteral("print(1)\n"));

    // Scrolled away and made anew when it comes back: still nothing opens by itself.
    workspace.setMainPanel(MainPanel::browser);
    // Clears what the click put there. A remade chip that opened by itself would then show up in
    // both the panel and the content.
    workspace.setCanvasContent(QString());
    delete chip;
    chip = qobject_cast<CanvasChatChip*>(makeRow(message));
    ASSERT_TRUE(chip);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::browser);
    EXPECT_EQ(workspace.canvasContent(), QString());

    ChatMessage withPath = message;
    withPath.canvasPath = QStringLiteral("/p/tool.py");
    auto* pathChip = qobject_cast<CanvasChatChip*>(makeRow(withPath));
    ASSERT_TRUE(pathChip);
    pathChip->openButton()->click();
    EXPECT_EQ(workspace.canvasLanguage(), QStringLiteral("Python"));
    EXPECT_EQ(workspace.canvasPath(), QStringLiteral("/p/tool.py"));
}

TEST_F(ChatBubbleTest, MediaCardAndItsFallback)
{
    const QString path = testHome.path(QStringLiteral("tall.png"));
    // Eight times as tall as wide, so the height cap decides at usual widths. At 576 the
    // proportions alone would give 4608, and the cap applies instead.
    QImage tall(100, 800, QImage::Format_RGB32);
    tall.fill(Qt::red);
    ASSERT_TRUE(tall.save(path));
    ChatMessage message = bubbleMessage(ChatMessageRole::media, QStringLiteral("Generated image"));
    message.mediaPath = path;

    auto* card = qobject_cast<ChatMediaCard*>(makeRow(message));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->captionLabel()->text(), QStringLiteral("Generated image"));
    EXPECT_EQ(card->imageView()->sizeHint().height(), ChatMediaCard::kMaxImageHeight);
    EXPECT_EQ(card->imageView()->heightForWidth(576), ChatMediaCard::kMaxImageHeight);
    // 20 wide at a ratio of 800 to 100 gives 160, which is below the cap, so the picture keeps its
    // proportions.
    EXPECT_EQ(card->imageView()->heightForWidth(20), 160); // narrower than tall: the width limits
    card->openButton()->click();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::media);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::media);

    // The image deleted since: the text line with the path.
    ASSERT_TRUE(QFile::remove(path));
    auto* gone = qobject_cast<ChatMediaFallback*>(makeRow(message));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->label()->text(), QStringLiteral("✓ Generated image\n") + path);
    EXPECT_EQ(gone->fill(), StudioTheme::chatToolBg());

    // A file that is no picture falls back the same way.
    ASSERT_TRUE(writeTestFile(path, "not a png at all"));
    EXPECT_TRUE(qobject_cast<ChatMediaFallback*>(makeRow(message)));
}

// Finished jobs are tinted green and running ones cyan, each with a faint fill and a stronger
// outline of the same colour. The finished card's text sits in a formatted view nested inside it.
TEST_F(ChatBubbleTest, JobRowsAndTheUserBubbleGround)
{
    auto* complete = qobject_cast<ChatRoundedCard*>(makeRow(bubbleMessage(ChatMessageRole::jobComplete, "Built.")));
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->fill(), StudioTheme::withOpacity(StudioTheme::systemGreen(), 0.12));
    EXPECT_EQ(complete->outline(), StudioTheme::withOpacity(StudioTheme::systemGreen(), 0.45));
    ASSERT_TRUE(complete->findChild<FormattedAgentBubble*>());
    EXPECT_EQ(complete->findChild<FormattedAgentBubble*>()->model().text(), QStringLiteral("Built."));

    auto* progress = qobject_cast<ChatRoundedCard*>(makeRow(bubbleMessage(ChatMessageRole::jobProgress, "Step 2")));
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->fill(), StudioTheme::withOpacity(StudioTheme::systemCyan(), 0.10));
    EXPECT_EQ(progress->outline(), StudioTheme::withOpacity(StudioTheme::systemCyan(), 0.35));

    // The user bubble paints its own ground; sampled away from text and corners.
    QWidget* user = makeRow(bubbleMessage(ChatMessageRole::user, QString()));
    QCoreApplication::processEvents();
    const QImage pixels = user->grab().toImage();
    // Half way across and 6 pixels above the bottom edge is clear of the rounded corners and of
    // the action bar at the top right. The tolerance of 2 per channel below allows for rounding in
    // painting.
    const QColor ground = pixels.pixelColor(int(pixels.width() / 2), pixels.height() - 6);
    const QColor expected = StudioTheme::chatUserBg();
    EXPECT_NEAR(ground.red(), expected.red(), 2);
    EXPECT_NEAR(ground.green(), expected.green(), 2);
    EXPECT_NEAR(ground.blue(), expected.blue(), 2);
}
