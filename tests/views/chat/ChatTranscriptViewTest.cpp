/*
 * Drives a real ChatTranscriptView on screen through changes of the engine, and checks which rows
 * it builds, where it scrolls and what it paints. A test sets state through the engine's parts,
 * lets settle() run the event loop until the view has caught up, and then reads the rows, the
 * scroll bar or the recorded scrolls. The row factory is the tests' own and counts its calls,
 * which tells a kept row from an updated or a rebuilt one. Within a test the changes build on one
 * another, so the order of the steps matters.
 */
#include "services/engine/AgentEngine.h"
#include "services/jobs/UserTaskQueue.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"
#include "support/TestChatMessage.h"
#include "support/TestHome.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatTranscriptRowStack.h"
#include "views/chat/ChatTranscriptView.h"
#include "views/workbench/CanvasChatChip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <functional>
#include <memory>

namespace {

using TranscriptScrollKind = ChatTranscriptScroll;

// Labels are made with this height whatever their text, so the height of the content can be worked
// out from the number of rows.
constexpr int transcriptRowHeight = 40;

ChatMessage transcriptMessage(const QString& text, ChatMessageRole role = ChatMessageRole::assistant)
{
    return testChatMessage(role, text, QDateTime());
}

// The numbering starts at "message 0" on every call, so messages from two calls can show the same
// text. Rows therefore have to be told apart by id.
QList<ChatMessage> transcriptMessages(int count)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i)
        messages.append(transcriptMessage(QStringLiteral("message %1").arg(i)));
    return messages;
}

AgentThinkingLine transcriptLine()
{
    return {QUuid::createUuid(), AgentThinkingLine::Kind::thought, QStringLiteral("thinking"),
            QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
}

class ChatTranscriptViewTest : public TestHomeFixture {
protected:
    AgentEngine engine;
    UserTaskQueue queue;
    // Created by showView() and not with the fixture, so a test can fill the engine before the
    // view exists. It is declared after the engine and the queue it is built on, and so destroyed
    // before them; keep that order.
    std::unique_ptr<ChatTranscriptView> view;
    // Counts every call of make, for labels and chips alike. A row that was dropped and is built
    // again counts again.
    int made = 0;
    // Counts the updates that were accepted; a refused one leaves it alone and shows up in made
    // instead.
    int updated = 0;
    int canvasAppearances = 0;
    // Rows whose message text starts with "remake" refuse an update.
    QList<TranscriptScrollKind> scrolls;

    // Builds the two callbacks through which the view gets its rows. update answers false when it
    // cannot show the message in the existing row, and the view then has to make a new one. Both
    // callbacks capture the fixture, so they must not be called after it is gone.
    ChatTranscriptRowFactory rows()
    {
        ChatTranscriptRowFactory factory;
        factory.make = [this](const ChatMessage& message, QWidget* parent) -> QWidget* {
            ++made;
            // Canvas messages get the real chip, because its appeared signal is what the canvas
            // test counts. Other roles get a plain label, which keeps heights and texts
            // predictable.
            if (message.role == ChatMessageRole::canvas) {
                auto* chip = new CanvasChatChip(message.canvasPath, message.canvasContent.value_or(QString()),
                                                QStringLiteral("Swift"), {}, parent);
                QObject::connect(chip, &CanvasChatChip::appeared, [this] { ++canvasAppearances; });
                return chip;
            }
            auto* label = new QLabel(message.text, parent);
            label->setFixedHeight(transcriptRowHeight);
            // A message that is never drawn.
            if (message.text == QStringLiteral("hidden"))
                label->setVisible(false);
            return label;
        };
        factory.update = [this](QWidget* row, const ChatMessage& message) {
            // A row that is not a QLabel gives null here and is refused like a "remake" text, so
            // it is made anew instead of being written to through a wrong type.
            auto* label = qobject_cast<QLabel*>(row);
            if (!label || message.text.startsWith(QStringLiteral("remake")))
                return false;
            ++updated;
            label->setText(message.text);
            return true;
        };
        return factory;
    }

    // Shows a new view of the given size and waits until it has settled. The reference stays valid
    // until the next call, which replaces the view, or the end of the test.
    ChatTranscriptView& showView(int width = 420, int height = 400)
    {
        // The folded state of the live panel is kept in the engine. The panel reads it through the
        // first function and writes it through the second, so there is no second copy to keep in
        // step.
        DerozuLiveChatPanel::Binding expanded{[this] { return engine.live().thinkingExpanded(); },
                                              [this](bool value) { engine.chatPanel().expandThinking(value); }};
        view = std::make_unique<ChatTranscriptView>(engine.live(), engine.runs(), queue, rows(), expanded);
        // Connected before show(), so the scroll that opens the chat is recorded as well; the
        // opening test expects exactly that one entry.
        QObject::connect(view.get(), &ChatTranscriptView::scrolledToBottom,
                         [this](TranscriptScrollKind kind) { scrolls.append(kind); });
        view->resize(width, height);
        view->show();
        settle();
        return *view;
    }

    QScrollBar* bar() const { return view->scrollArea()->verticalScrollBar(); }

    // Runs the event loop until the view has shown what the engine changed: it does so
    // at most once a frame.
    void settle()
    {
        // Without a view there is nothing to wait for, so the condition holds at once. This waits
        // for the pending sync, not for a glide: a test that needs the end of a glide waits for
        // scrollAnimation() to stop.
        processEventsUntil([this] { return !view || !view->isSyncPending(); });
        // One more pass handles events that the sync itself has queued.
        QCoreApplication::processEvents();
    }

    // The scrolls that one change of the engine causes, once its queued pass has run.
    QList<TranscriptScrollKind> scrollsAfter(const std::function<void()>& change)
    {
        // Earlier scrolls are forgotten first, so the result holds those of this change alone; an
        // empty list means that the view did not scroll.
        scrolls.clear();
        change();
        settle();
        return scrolls;
    }

    void userScrolls(QAbstractSlider::SliderAction action)
    {
        // triggerAction emits actionTriggered before it moves the bar, as real use of the scroll
        // bar does. A plain setValue would change the value without that signal.
        bar()->triggerAction(action);
        settle();
    }
};

TEST_F(ChatTranscriptViewTest, OpensAtTheBottomWithoutAnimation)
{
    engine.chatRows().setMessages(transcriptMessages(40));
    ChatTranscriptView& transcript = showView();
    ASSERT_EQ(scrolls, QList<TranscriptScrollKind>{TranscriptScrollKind::instant});
    EXPECT_EQ(transcript.lastScroll(), TranscriptScrollKind::instant);
    // Forty rows of 40 are 1600 high even without gaps, against a view of 400. Without this check,
    // the next one could pass with both values at 0.
    EXPECT_GT(bar()->maximum(), 0);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_NE(transcript.rowWidget(engine.live().messages().last().id), nullptr);
}

TEST_F(ChatTranscriptViewTest, WatchedChangesScrollWithTheirKind)
{
    engine.chatRows().setMessages(transcriptMessages(3));
    showView();

    // A working copy that the steps edit and hand to the engine whole. Each step starts from what
    // the earlier ones left, so moving one can change what another expects.
    QList<ChatMessage> messages = engine.live().messages();
    auto setMessages = [&] { engine.chatRows().setMessages(messages); };
    struct TranscriptStep {
        const char* name;
        std::function<void()> change;
        QList<TranscriptScrollKind> expected;
    };
    // An empty expectation means no scroll at all. The deletion removes the second of four rows
    // and leaves the last one in place, yet it glides: a smaller count scrolls with the same last
    // row, unlike older rows put in front.
    const QList<TranscriptStep> steps = {
        {"message added", [&] { messages.append(transcriptMessage("reply")); setMessages(); }, {TranscriptScrollKind::animated}},
        {"last text streamed", [&] { messages.last().text += QStringLiteral(" more"); setMessages(); }, {TranscriptScrollKind::instant}},
        {"earlier message edited", [&] { messages.first().text = QStringLiteral("edited"); setMessages(); }, {}},
        {"same list again", [&] { setMessages(); }, {}},
        {"scroll tick", [&] { engine.chatRows().setChatScrollTick(engine.live().chatScrollTick() + 1); }, {TranscriptScrollKind::instant}},
        {"run starts", [&] { engine.runStatusLine().setRunning(true); }, {TranscriptScrollKind::animated}},
        {"thinking line", [&] { engine.activity().setThinkingLines({transcriptLine()}); }, {TranscriptScrollKind::animated}},
        {"compact status", [&] { engine.activity().setCompactLiveStatus(QStringLiteral("Writing")); }, {TranscriptScrollKind::instant}},
        {"trace event", [&] { engine.activity().setTraceEvents({AgentTraceEvent{}}); }, {TranscriptScrollKind::instant}},
        {"explored summary", [&] { engine.trace().setExploredSummaryLine(QStringLiteral("Explored 1 file")); }, {TranscriptScrollKind::instant}},
        {"next step is not watched", [&] { engine.trace().setPlannedNextStep(QStringLiteral("Test")); }, {}},
        {"run ends", [&] { engine.runStatusLine().setRunning(false); }, {TranscriptScrollKind::animated}},
        {"message deleted", [&] { messages.removeAt(1); setMessages(); }, {TranscriptScrollKind::animated}},
        // One pass for a burst: the new row glides even though its text changed too.
        {"added and streamed at once", [&] {
             // None of these calls runs the event loop, so the view compares the state before the
             // burst with the one after it. Three setter calls must end in a single entry, not in
             // three.
             messages.append(transcriptMessage("a"));
             setMessages();
             messages.last().text = QStringLiteral("ab");
             setMessages();
             engine.chatRows().setChatScrollTick(engine.live().chatScrollTick() + 1);
         }, {TranscriptScrollKind::animated}},
    };
    for (const TranscriptStep& step : steps)
        EXPECT_EQ(scrollsAfter(step.change), step.expected) << step.name;
}

TEST_F(ChatTranscriptViewTest, GlidesToTheBottomWithAQuickEaseOut)
{
    engine.chatRows().setMessages(transcriptMessages(30));
    ChatTranscriptView& transcript = showView();
    // Starts from the top so that the glide has a distance to cover; from the bottom, the final
    // position would say little about the movement.
    userScrolls(QAbstractSlider::SliderToMinimum);
    ASSERT_EQ(bar()->value(), 0);

    QList<ChatMessage> messages = engine.live().messages();
    messages.append(transcriptMessage("new"));
    engine.chatRows().setMessages(messages);
    settle();
    // Read after settle(), when the new row has been taken over and its glide set up.
    QPropertyAnimation* animation = transcript.scrollAnimation();
    EXPECT_EQ(transcript.lastScroll(), TranscriptScrollKind::animated);
    EXPECT_EQ(animation->duration(), 220);
    // The animation drives the scroll bar itself, so its progress can be read from the bar's
    // value.
    EXPECT_EQ(animation->targetObject(), bar());
    // Ease-out: most of the way is covered in the first half.
    EXPECT_GT(animation->easingCurve().valueForProgress(0.5), 0.6);
    EXPECT_NEAR(animation->easingCurve().valueForProgress(1.0), 1.0, 1e-6);
    // The limit is far above the 220 ms of the glide, so a slow machine does not fail the test
    // while a glide that never ends does.
    ASSERT_TRUE(processEventsUntil([&] { return animation->state() == QAbstractAnimation::Stopped; }, std::chrono::seconds(3)));
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_NE(transcript.rowWidget(messages.last().id), nullptr);
}

// A reopened chat fills in its older rows above the newest while the glide to the end
// runs: the glide ends on the newest row without building the rows put above it.
TEST_F(ChatTranscriptViewTest, OlderRowsPutAboveAGlideAreNotSweptThrough)
{
    QList<ChatMessage> messages = transcriptMessages(30);
    engine.chatRows().setMessages(messages);
    ChatTranscriptView& transcript = showView();
    userScrolls(QAbstractSlider::SliderToMinimum);
    messages.append(transcriptMessage("new"));
    engine.chatRows().setMessages(messages);
    // A single pass instead of settle(), to use up little of the glide: the older rows have to
    // arrive while it runs, and the next line makes sure that it does.
    QCoreApplication::processEvents();
    ASSERT_EQ(transcript.scrollAnimation()->state(), QAbstractAnimation::Running);

    // Opening the chat and scrolling to the top have already made rows, so only the difference
    // from here on is judged.
    const int madeBefore = made;
    const QList<ChatMessage> older = transcriptMessages(400);
    // Takes the slices from the newest to the oldest: with 400 rows, end is 400 and then 200,
    // giving rows 200 to 399 and then 0 to 199. The number of older rows must be a multiple of
    // 200, or the last slice would start below zero.
    for (qsizetype end = older.size(); end > 0; end -= 200) {
        messages = older.mid(end - 200, 200) + messages;
        engine.chatRows().setMessages(messages);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(processEventsUntil([&] { return transcript.scrollAnimation()->state() == QAbstractAnimation::Stopped; },
                                   std::chrono::seconds(3)));
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_NE(transcript.rowWidget(messages.last().id), nullptr);
    // The chat now has 431 rows. A glide that swept through the new ones would build far more than
    // 30 on its way.
    EXPECT_LE(made - madeBefore, 30) << "only rows near the end are built";
    QList<QUuid> ids;
    for (const ChatMessage& message : messages)
        ids.append(message.id);
    EXPECT_EQ(transcript.rowIDs(), ids);
}

TEST_F(ChatTranscriptViewTest, ScrollingUpByHandLastsUntilTheNextChange)
{
    engine.chatRows().setMessages(transcriptMessages(30));
    showView();
    userScrolls(QAbstractSlider::SliderToMinimum);
    // A changed compact status asks for an instant scroll, so the bar is at the end right after
    // settle() and there is no glide to wait for.
    engine.activity().setCompactLiveStatus(QStringLiteral("Reading"));
    settle();
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(ChatTranscriptViewTest, ReconcilesRowsByIdKeepingUnchangedOnes)
{
    QList<ChatMessage> messages = transcriptMessages(3);
    engine.chatRows().setMessages(messages);
    ChatTranscriptView& transcript = showView();
    ASSERT_EQ(made, 3);
    // A QPointer turns null when its widget is destroyed, which is checked at the end. The last
    // row is held by a plain pointer because it has to survive the whole test.
    const QPointer<QWidget> first = transcript.rowWidget(messages[0].id);
    QWidget* last = transcript.rowWidget(messages[2].id);

    messages[2].text = QStringLiteral("message 2, streamed");
    engine.chatRows().setMessages(messages);
    settle();
    EXPECT_EQ(made, 3);
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(transcript.rowWidget(messages[2].id), last);
    EXPECT_EQ(qobject_cast<QLabel*>(last)->text(), messages[2].text);

    // The edited row moves to index 0 when the first is removed and back to 1 when the new one is
    // put in front. The factory refuses its "remake" text, so made goes from 3 to 5: one for this
    // row and one for the new message.
    messages[1].text = QStringLiteral("remake me");
    messages.removeAt(0);
    messages.prepend(transcriptMessage("before all"));
    engine.chatRows().setMessages(messages);
    settle();
    EXPECT_EQ(made, 5) << "one row re-made, one new";
    EXPECT_EQ(transcript.rowIDs(), (QList<QUuid>{messages[0].id, messages[1].id, messages[2].id}));
    EXPECT_EQ(transcript.rowWidget(messages[2].id), last);
    EXPECT_EQ(transcript.builtRowCount(), 3);
    // Sends the pending deferred deletes by hand, so that a row released with deleteLater() is
    // gone before the pointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the row of a removed message is destroyed";
}

// Whatever the change, the rows follow the messages in order and every built row shows
// its own message: the rows that line up at either end are kept without being looked
// up, the others are paired by id.
TEST_F(ChatTranscriptViewTest, RowsFollowTheMessagesInOrderAfterEveryChange)
{
    using Rows = QList<ChatMessage>;
    // A step edits the chat left by the step before it, and the result is given to the engine as a
    // whole.
    struct Step {
        const char* name;
        std::function<void(Rows&)> change;
    };
    const Rows older = transcriptMessages(12);
    // One message used twice, so both copies have the same id. That makes an id ambiguous, and
    // only the position can tell the two rows apart.
    const ChatMessage twin = transcriptMessage("twin");
    const Step steps[] = {
        {"the newest slice of a reopened chat", [&](Rows& chat) { chat = older.mid(8); }},
        {"an older slice put in front", [&](Rows& chat) { chat = older.mid(4, 4) + chat; }},
        {"the oldest slice put in front", [&](Rows& chat) { chat = older.mid(0, 4) + chat; }},
        {"a reply appended", [](Rows& chat) { chat.append(transcriptMessage("appended")); }},
        {"the last reply streams on", [](Rows& chat) { chat.last().text += QStringLiteral(" and more"); }},
        {"a row in the middle removed", [](Rows& chat) { chat.removeAt(6); }},
        {"a row in the middle re-made", [](Rows& chat) { chat[5].text = QStringLiteral("remake five"); }},
        {"two rows swapped", [](Rows& chat) { chat.swapItemsAt(2, 9); }},
        {"rows sharing an id at both ends",
         [&](Rows& chat) {
             chat.prepend(twin);
             chat.append(twin);
         }},
        {"one of the twins gone", [](Rows& chat) { chat.removeFirst(); }},
        {"the front and the back changed at once",
         [](Rows& chat) {
             // The remaining twin is now the last row. It keeps its id and changes its text while
             // the first row goes, so neither end lines up unchanged.
             chat.removeFirst();
             chat.last().text = QStringLiteral("the twin changed");
         }},
        {"another chat", [](Rows& chat) { chat = transcriptMessages(3); }},
        {"emptied", [](Rows& chat) { chat.clear(); }},
        {"filled again", [&](Rows& chat) { chat = older; }},
        {"a slice in front while the last row streams on",
         [](Rows& chat) {
             chat = transcriptMessages(2) + chat;
             chat.last().text += QStringLiteral(" streamed");
         }},
    };
    // The chat never grows past 14 rows in these steps, which at 56 a row is 784. A height of 2000
    // keeps all of them in view, so every message must have a built row.
    ChatTranscriptView& transcript = showView(420, 2000);
    Rows chat;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(chat);
        engine.chatRows().setMessages(chat);
        settle();
        QList<QUuid> ids;
        for (const ChatMessage& message : chat)
            ids.append(message.id);
        ASSERT_EQ(transcript.rowIDs(), ids);
        // All rows fit the tall view: each is built and shows its message.
        ASSERT_EQ(transcript.builtRowCount(), chat.size());
        QStringList shown;
        QStringList expected;
        for (const ChatMessage& message : chat) {
            // A row is found by its id: rows that share one are left out here.
            if (ids.count(message.id) > 1)
                continue;
            // A missing row yields a null label and the text "(no row)", so the comparison names
            // the gap instead of the test crashing.
            const auto* label = qobject_cast<QLabel*>(transcript.rowWidget(message.id));
            shown.append(label ? label->text() : QStringLiteral("(no row)"));
            expected.append(message.text);
        }
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(ChatTranscriptViewTest, LongChatBuildsOnlyRowsNearTheView)
{
    const QList<ChatMessage> messages = transcriptMessages(500);
    engine.chatRows().setMessages(messages);
    ChatTranscriptView& transcript = showView(420, 400);

    // About three viewports of 56-point rows, not 500.
    EXPECT_LE(transcript.builtRowCount(), 30);
    // A view of 400 holds a little over seven rows of 56, so fewer than eight would leave part of
    // it empty.
    EXPECT_GE(transcript.builtRowCount(), 8);
    EXPECT_NE(transcript.rowWidget(messages.last().id), nullptr);
    EXPECT_EQ(transcript.rowWidget(messages.first().id), nullptr);
    const int atBottom = bar()->maximum();
    // The range has to stand for all 500 rows although few are built: 500 times 56 less the view's
    // 400 is 27600. Rows not yet built must therefore count with a height too.
    EXPECT_GE(atBottom, 500 * (transcriptRowHeight + ChatTranscriptRowStack::spacing) - view->height());

    userScrolls(QAbstractSlider::SliderToMinimum);
    EXPECT_NE(transcript.rowWidget(messages.first().id), nullptr);
    EXPECT_EQ(transcript.rowWidget(messages.last().id), nullptr);
    EXPECT_LE(transcript.builtRowCount(), 30);

    // Dropped rows keep their measured height: going back changes no geometry.
    const int afterTop = bar()->maximum();
    userScrolls(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(bar()->maximum(), afterTop);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_NE(transcript.rowWidget(messages.last().id), nullptr);
    // findChildren also finds rows that merely wait for deletion, so these are deleted first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LE(view->findChildren<QLabel*>().size(), 30 + 2) << "dropped rows are destroyed";
}

TEST_F(ChatTranscriptViewTest, CanvasRowOpensAgainWhenScrolledBackIntoView)
{
    QList<ChatMessage> messages = transcriptMessages(200);
    // The canvas message comes last, after 200 others, so it is in view when the chat opens and
    // far out of reach from the top.
    ChatMessage canvas = transcriptMessage(QString(), ChatMessageRole::canvas);
    canvas.canvasPath = QStringLiteral("/tmp/App.swift");
    canvas.canvasContent = QStringLiteral("print(1)\n");
    messages.append(canvas);
    engine.chatRows().setMessages(messages);
    ChatTranscriptView& transcript = showView();
    ASSERT_NE(transcript.rowWidget(canvas.id), nullptr);
    EXPECT_EQ(canvasAppearances, 1);

    userScrolls(QAbstractSlider::SliderToMinimum);
    // Leaving the neighbourhood of the view drops the chip. Coming back makes a new one, whose
    // appeared signal raises the count from 1 to 2.
    EXPECT_EQ(transcript.rowWidget(canvas.id), nullptr);
    userScrolls(QAbstractSlider::SliderToMaximum);
    ASSERT_NE(qobject_cast<CanvasChatChip*>(transcript.rowWidget(canvas.id)), nullptr);
    EXPECT_EQ(canvasAppearances, 2);

    // Scrolling within the nearby rows keeps the row and runs nothing again.
    userScrolls(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(canvasAppearances, 2);
}

TEST_F(ChatTranscriptViewTest, LivePanelFollowsTheRunBelowTheLastMessage)
{
    const QList<ChatMessage> messages = transcriptMessages(2);
    engine.chatRows().setMessages(messages);
    ChatTranscriptView& transcript = showView();
    EXPECT_EQ(transcript.liveRunPanel(), nullptr);

    engine.trace().setPlannedNextStep(QStringLiteral("Read the project"));
    // The status line will say running while the foreground run is not busy. The first is enough
    // to show the panel, but the panel's own isRunning needs both.
    RunPartsSeed(engine.runs()).foreground().leaveBusy();
    engine.runStatusLine().setRunning(true);
    settle();
    DerozuLiveChatPanel* panel = transcript.liveRunPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->inputs().isRunning) << "only concurrent tasks run";
    ASSERT_TRUE(panel->isVisible());
    EXPECT_GT(panel->geometry().top(), transcript.rowWidget(messages.last().id)->geometry().bottom());

    RunPartsSeed(engine.runs()).foreground().markBusy(RunPartsSeed(engine.runs()).foreground().token(), RunPartsSeed(engine.runs()).foreground().startedAt());
    engine.activity().setCompactLiveStatus(QStringLiteral("Working"));
    const UserTaskItem todo = queue.add(QStringLiteral("Ship"), UserTaskPriority::normal);
    settle();
    EXPECT_TRUE(panel->inputs().isRunning);
    ASSERT_EQ(panel->inputs().todos.size(), 1);
    EXPECT_EQ(panel->inputs().todos[0].id, todo.id.toString(QUuid::WithoutBraces).toUpper());

    // Both changes fall into one pass, so the view goes from a running panel to one held by its
    // line, and the same widget has to stay.
    engine.activity().setThinkingLines({transcriptLine()});
    engine.runStatusLine().setRunning(false);
    settle();
    EXPECT_EQ(transcript.liveRunPanel(), panel) << "the lines keep it after the run";
    EXPECT_FALSE(panel->inputs().isRunning);

    // The folded state is the engine's, both ways.
    const bool before = engine.live().thinkingExpanded();
    // There is no settle() between these calls: a toggle in the panel must reach the engine, and a
    // change in the engine the panel, at once.
    panel->toggleExpanded();
    EXPECT_EQ(engine.live().thinkingExpanded(), !before);
    engine.chatPanel().expandThinking(before);
    EXPECT_EQ(panel->isExpanded(), before);

    // The run has ended and no trace event was set, so the line was the last thing that kept the
    // panel.
    engine.activity().setThinkingLines({});
    settle();
    EXPECT_EQ(transcript.liveRunPanel(), nullptr);
}

TEST_F(ChatTranscriptViewTest, EmptyTranscriptKeepsItsGroundEdgesAndBottomAnchor)
{
    // Asks for a height of 60, below the minimum of 100 that the view sets for itself.
    ChatTranscriptView& transcript = showView(300, 60);
    EXPECT_EQ(transcript.minimumHeight(), 100);
    transcript.resize(300, 100);
    settle();
    EXPECT_EQ(bar()->maximum(), 0);

    const QImage image = transcript.grab().toImage();
    // Makes sure that one image pixel is one unit of the view; on a scaled screen the coordinates
    // below would hit other places.
    ASSERT_EQ(image.height(), 100);
    const QColor ground = image.pixelColor(150, 50);
    const QColor top = image.pixelColor(150, 0);
    const QColor bottom = image.pixelColor(150, 99);
    EXPECT_EQ(top, bottom);
    EXPECT_NE(top, ground);
    // Rows 1 and 98 already have the ground colour, so the edge lines at rows 0 and 99 are one
    // pixel thick.
    EXPECT_EQ(image.pixelColor(150, 1), ground);
    EXPECT_EQ(image.pixelColor(150, 98), ground);
}

// The rows are opaque and stay put when the stack grows, so a scroll moves what is on
// screen instead of painting it again. Whatever the steps, the window shows what painting
// it whole shows: no rule, row or ground left behind by a move.
TEST_F(ChatTranscriptViewTest, WhatTheWindowShowsAfterScrollsAndGrowthIsAFreshPaint)
{
    engine.chatRows().setMessages(transcriptMessages(2));
    ChatTranscriptView& transcript = showView(300, 240);
    // Returns two pictures: what the window shows now and a complete new paint. Both are converted
    // to the same format, so that they differ only where the pixels do.
    const auto onScreen = [&] {
        // The backing store as the last frames left it, against a full paint of the view.
        QCoreApplication::processEvents();
        return std::pair{transcript.screen()->grabWindow(transcript.winId()).toImage().convertToFormat(QImage::Format_RGB32),
                         transcript.grab().toImage().convertToFormat(QImage::Format_RGB32)};
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a short chat at the bottom edge", [] {}},
        {"grown past the view", [&] { engine.chatRows().setMessages(transcriptMessages(30)); }},
        {"scrolled up by the user", [&] { userScrolls(QAbstractSlider::SliderPageStepSub); }},
        {"scrolled up a line", [&] { userScrolls(QAbstractSlider::SliderSingleStepSub); }},
        {"scrolled down again", [&] { userScrolls(QAbstractSlider::SliderPageStepAdd); }},
        {"to the top", [&] { userScrolls(QAbstractSlider::SliderToMinimum); }},
        {"a message appended and followed", [&] {
             // Goes to the end first, so that the appended row is followed from there.
             userScrolls(QAbstractSlider::SliderToMaximum);
             QList<ChatMessage> more = engine.live().messages();
             more.append(transcriptMessage(QStringLiteral("appended")));
             engine.chatRows().setMessages(more);
             settle();
             // Waits for the glide to end, since a moving view could change between the two
             // pictures.
             processEventsUntil([this] { return view->scrollAnimation()->state() != QAbstractAnimation::Running; });
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        settle();
        const auto [screen, fresh] = onScreen();
        ASSERT_EQ(screen.size(), fresh.size());
        EXPECT_TRUE(screen == fresh);
    }
}

TEST_F(ChatTranscriptViewTest, ShortChatRestsAtTheBottomEdge)
{
    const QList<ChatMessage> messages = transcriptMessages(2);
    engine.chatRows().setMessages(messages);
    ChatTranscriptView& transcript = showView(420, 400);
    const QWidget* content = view->scrollArea()->widget();
    const QRect last = transcript.rowWidget(messages.last().id)->geometry();
    // The content is stretched to the viewport although two rows do not fill it; the free space is
    // then above the rows.
    EXPECT_EQ(content->height(), view->scrollArea()->viewport()->height());
    // Adds y and height because QRect::bottom() is one less than their sum. Below the last row
    // come one gap, the anchor and the padding.
    EXPECT_EQ(last.y() + last.height(), content->height() - ChatTranscriptRowStack::padding
                                            - ChatTranscriptRowStack::anchorHeight - ChatTranscriptRowStack::spacing);
    EXPECT_EQ(last.x(), ChatTranscriptRowStack::padding);
    const QRect first = transcript.rowWidget(messages.first().id)->geometry();
    EXPECT_EQ(first.y() + first.height() + ChatTranscriptRowStack::spacing, last.y());
}

TEST_F(ChatTranscriptViewTest, RowsThatHideOrGrowAreLaidOutAgain)
{
    engine.chatRows().setMessages({transcriptMessage("one"), transcriptMessage("hidden"), transcriptMessage("three")});
    ChatTranscriptView& transcript = showView(420, 300);
    const QList<QUuid> ids = transcript.rowIDs();
    const QRect first = transcript.rowWidget(ids[0])->geometry();
    QWidget* last = transcript.rowWidget(ids[2]);
    // A row that draws nothing takes no space and no gap.
    EXPECT_EQ(last->y(), first.y() + first.height() + ChatTranscriptRowStack::spacing);

    // A row that grows pushes the content up and the view stays at the bottom.
    last->setFixedHeight(500);
    settle();
    EXPECT_EQ(last->height(), 500);
    EXPECT_GT(bar()->maximum(), 0);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_EQ(last->y() + last->height() + ChatTranscriptRowStack::spacing + ChatTranscriptRowStack::anchorHeight
                  + ChatTranscriptRowStack::padding,
              view->scrollArea()->widget()->height());

    // Scrolled away by hand, growth keeps the rows in view where they are; back at the
    // end by hand, the view follows the growth again.
    userScrolls(QAbstractSlider::SliderToMinimum);
    // The growing row lies below what is in view, so the range gets larger while the value has to
    // stay at 0.
    last->setFixedHeight(600);
    settle();
    EXPECT_EQ(bar()->value(), 0);
    userScrolls(QAbstractSlider::SliderToMaximum);
    last->setFixedHeight(700);
    settle();
    EXPECT_EQ(bar()->value(), bar()->maximum());
}

} // namespace
