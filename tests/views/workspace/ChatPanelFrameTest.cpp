/*
 * Builds the chat panel at chosen sizes and checks its layout, the stored width of its status
 * column, the folding of that column and the way engine state reaches its widgets. A test sets
 * preferences or engine state, shows the panel, acts on it by a drag, a click or a resize, and
 * lets the event loop settle the layout before it reads positions and widths. The last test reads
 * pixels from a grab instead. Many expected numbers are sums of the panel's fixed widths, so a
 * change to one of those widths touches several tests.
 */
#include "views/ChatPanelTestFixture.h"

#include "app/EngineViewParts.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/jobs/JobProgressSnapshot.h"
#include "support/PanelHandleDrag.h"
#include "theme/StudioTheme.h"
#include "views/agent/WorkingTasksBar.h"
#include "views/chat/ChatPanelHeader.h"
#include "views/chat/ChatProjectContextBar.h"
#include "views/chat/ChatComposer.h"
#include "views/chat/ChatStatusColumn.h"
#include "views/chat/ChatStatusStrip.h"
#include "views/chat/ChatTranscriptView.h"
#include "views/chat/ComposerAttachmentTiles.h"
#include "views/common/AgentErrorBanner.h"
#include "views/common/CopyToolbarButton.h"
#include "views/common/PanelResizeHandle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>
#include "support/LiveStateSeed.h"
#include "support/RunPartsSeed.h"

namespace {

// Gives the widget's top left corner in the ancestor's coordinates. mapTo needs the ancestor to be
// a real parent, direct or further up, of the widget.
QPoint chatFrameOrigin(const QWidget* widget, const QWidget* ancestor)
{
    return widget->mapTo(ancestor, QPoint(0, 0));
}

TEST_F(ChatPanelTest, FrameStacksHeaderBarAndTheTwoColumns)
{
    AgentCenterView& view = showPanel();
    const int headerBottom = chatFrameOrigin(view.header(), &view).y() + view.header()->height();
    EXPECT_EQ(chatFrameOrigin(view.header(), &view), QPoint(0, 0));
    EXPECT_EQ(view.header()->width(), view.width());
    // The 1-point divider sits between the header and the project bar.
    EXPECT_EQ(chatFrameOrigin(view.contextBar(), &view).y(), headerBottom + 1);
    // Both columns start at this height, right under the project bar, and reach down to the
    // panel's bottom edge.
    const int rowTop = chatFrameOrigin(view.contextBar(), &view).y() + view.contextBar()->height();

    // Fresh preferences: a 300-point status column, then the divider, then the chat.
    EXPECT_EQ(view.statusColumn()->width(), 300);
    EXPECT_EQ(chatFrameOrigin(view.statusColumn(), &view), QPoint(0, rowTop));
    EXPECT_EQ(chatFrameOrigin(view.statusDivider(), &view).x(), 300);
    EXPECT_EQ(view.statusDivider()->edge(), PanelResizeHandle::Edge::leading);
    // The chat starts where the divider ends: with its 8 points that is 300 + 8 = 308. The next
    // check makes the chat fill the rest up to the right edge.
    EXPECT_EQ(chatFrameOrigin(view.chatColumn(), &view).x(), 300 + PanelResizeHandle::thickness);
    EXPECT_EQ(chatFrameOrigin(view.chatColumn(), &view).x() + view.chatColumn()->width(), view.width());
    EXPECT_EQ(view.statusColumn()->height(), view.height() - rowTop);
    EXPECT_EQ(view.chatColumn()->height(), view.height() - rowTop);

    EXPECT_EQ(view.chatTitleLabel()->text(), QStringLiteral("CHAT"));
    EXPECT_EQ(view.copyChatButton()->text(), QStringLiteral("Copy chat"));
    EXPECT_EQ(view.workingTasksBar()->parentWidget(), view.chatColumn());
}

TEST_F(ChatPanelTest, DividerDragStaysWithinBoundsAndIsStoredAtOnce)
{
    // Wide enough for the widest column beside the chat's room.
    AgentCenterView& view = showPanel(1400);
    // The drag is relative to the current width: 300 + 45 = 345.
    dragPanelHandle(view.statusDivider(), QPointF(45, 0));
    // The preference is checked before events are processed because the drag itself has to write
    // it; the column's new layout may follow one turn later.
    EXPECT_DOUBLE_EQ(prefs.agentStatusColumnWidth(), 345);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.statusColumn()->width(), 345);
    EXPECT_EQ(storedDefaults()->doubleValue(QStringLiteral("ws.agentStatusColumnWidth")), 345.0);

    struct Case {
        double dx;
        double expected;
    };
    // The cases run on from each other. From 345 a drag of -400 would give -55 and stops at the
    // minimum of 240; from there +900 would give 1140 and stops at the maximum of 720.
    for (const Case c : {Case{-400, 240}, Case{900, 720}}) {
        dragPanelHandle(view.statusDivider(), QPointF(c.dx, 0));
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(prefs.agentStatusColumnWidth(), c.expected) << c.dx;
        EXPECT_EQ(view.statusColumn()->width(), int(c.expected)) << c.dx;
        EXPECT_EQ(storedDefaults()->doubleValue(QStringLiteral("ws.agentStatusColumnWidth")), c.expected) << c.dx;
    }
}

TEST_F(ChatPanelTest, StoredWidthIsReadBackClampedOnTheNextLaunch)
{
    // The value goes straight into the defaults, past the fixture's preferences object. A new
    // StudioPreferences on the same defaults then plays the part of the next launch.
    defaults.setDouble(QStringLiteral("ws.agentStatusColumnWidth"), 410);
    StudioPreferences relaunched(defaults);
    AgentCenterView view(EngineViewParts::of(engine), workspace, registry, relaunched);
    view.resize(1100, 700);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.statusColumn()->width(), 410);

    defaults.setDouble(QStringLiteral("ws.agentStatusColumnWidth"), 5000);
    StudioPreferences tooWide(defaults);
    AgentCenterView wide(EngineViewParts::of(engine), workspace, registry, tooWide);
    // At 1400 points the panel could give the column 1400 - 8 - 600 = 792 beside the chat's room,
    // so the 720 below comes from the width's upper bound and not from lack of space.
    wide.resize(1400, 700);
    wide.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(wide.statusColumn()->width(), 720);
}

// Too narrow for the status column beside the chat's room, the column first narrows and
// then folds into a strip of card marks; the strip's click shows the column over the
// chat's leading edge and a second click hides it. A panel wide enough unfolds it.
TEST_F(ChatPanelTest, TheStatusColumnNarrowsThenFoldsAndTheStripShowsItOverTheChat)
{
    prefs.setAgentStatusColumnWidth(300);
    const struct {
        int panel;
        bool folded;
        int status;
    } widths[] = {{1100, false, 300}, {890, false, 282}, {848, false, 240}, {847, true, 36}, {520, true, 36}};
    for (const auto& w : widths) {
        SCOPED_TRACE(w.panel);
        AgentCenterView& view = showPanel(w.panel);
        EXPECT_EQ(view.statusFolded(), w.folded);
        EXPECT_EQ(view.statusDivider()->isVisible(), !w.folded);
        EXPECT_EQ(view.statusStrip()->isVisible(), w.folded);
        // The cast gives both branches a common pointer type, which the conditional operator
        // needs.
        const QWidget* status = w.folded ? static_cast<QWidget*>(view.statusStrip()) : view.statusColumn();
        EXPECT_EQ(status->width(), w.status);
        // A folded column has no divider, so the chat starts right at the strip's edge.
        const int chatX = w.status + (w.folded ? 0 : PanelResizeHandle::thickness);
        EXPECT_EQ(chatFrameOrigin(view.chatColumn(), &view).x(), chatX);
        EXPECT_EQ(view.chatColumn()->width(), w.panel - chatX);
        // The chat gets its full room unless the panel is too narrow even with the strip: at 520
        // the bound is min(600, 520 - 36) = 484.
        EXPECT_GE(view.chatColumn()->width(), std::min(AgentCenterView::chatRoomWidth, w.panel - 36));
    }

    // 636 is the 36-point strip plus the chat's 600-point room, so the folded panel has no width
    // to spare.
    AgentCenterView& view = showPanel(636);
    ChatStatusStrip* strip = view.statusStrip();
    ASSERT_TRUE(view.statusFolded());
    EXPECT_FALSE(view.statusColumn()->isVisible());
    // One mark per card, its title as the tooltip.
    ASSERT_EQ(strip->markViews().size(), view.statusColumn()->cards().size());
    EXPECT_EQ(strip->markViews().first()->toolTip(), QStringLiteral("Workers"));
    EXPECT_EQ(strip->toggleButton()->toolTip(), QStringLiteral("Show status"));

    strip->toggleButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.statusOverChat());
    EXPECT_TRUE(view.statusColumn()->isVisible());
    // The column opens to the right of the strip and at its full stored width, since over the chat
    // it need not share the space.
    EXPECT_EQ(chatFrameOrigin(view.statusColumn(), &view).x(), 36);
    EXPECT_EQ(view.statusColumn()->width(), 300);
    // The chat keeps its width under it.
    EXPECT_EQ(view.chatColumn()->width(), 600);
    EXPECT_EQ(strip->toggleButton()->toolTip(), QStringLiteral("Hide status"));
    // A click anywhere on the strip is the same.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(18, strip->height() - 20));
    EXPECT_FALSE(view.statusOverChat());
    EXPECT_FALSE(view.statusColumn()->isVisible());

    // The column is opened over the chat once more so that the resize has to end that state.
    // Unfolding clears it, and so the later return to 636 starts with the column hidden.
    strip->toggleButton()->click();
    view.resize(1100, view.height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.statusFolded());
    EXPECT_FALSE(view.statusOverChat());
    EXPECT_EQ(view.statusColumn()->width(), 300);
    view.resize(636, view.height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.statusColumn()->isVisible());
    // Narrowing and folding change only what is laid out. The stored width stays the user's, which
    // lets the column come back at 300.
    EXPECT_DOUBLE_EQ(prefs.agentStatusColumnWidth(), 300);
}

TEST_F(ChatPanelTest, TaskExpansionDefaultsUntilWrittenAndThenKeepsTheWrittenValue)
{
    AgentCenterView& view = showPanel();
    const QUuid id = QUuid::createUuid();
    // Two bindings for the same task with opposite defaults. The default belongs to the binding
    // and the written value to the task id, so they differ only until the first write.
    AgentCenterView::BoolBinding open = view.taskExpandedBinding(id, true);
    AgentCenterView::BoolBinding closed = view.taskExpandedBinding(id, false);
    EXPECT_TRUE(open.get());
    EXPECT_FALSE(closed.get());

    // Writing false counts as a write even though it equals this binding's default; the other
    // binding then gives up its own default of true.
    closed.set(false);
    EXPECT_FALSE(open.get());
    EXPECT_FALSE(view.taskExpandedBinding(id, true).get());
    open.set(true);
    EXPECT_TRUE(closed.get());
    // Another task keeps its own default.
    EXPECT_FALSE(view.taskExpandedBinding(QUuid::createUuid(), false).get());
}

TEST_F(ChatPanelTest, CopyChatCopiesTheTranscriptIdleOrRunning)
{
    AgentCenterView& view = showPanel();
    for (const bool running : {false, true}) {
        engine.runStatusLine().setRunning(running);
        const QString marker = running ? QStringLiteral("while running") : QStringLiteral("while idle");
        // setMessages replaces the rows, and the marker differs in each pass, so a text left over
        // from the idle pass cannot satisfy the running one.
        engine.chatRows().setMessages({ChatMessageFactory::newChatMessage(ChatMessageRole::user, marker)});
        QGuiApplication::clipboard()->clear();
        view.copyChatButton()->click();
        EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("User: ") + marker))
            << QGuiApplication::clipboard()->text().toStdString();
        // The list must not be empty before first() is called on it, so this check ends the test
        // instead of letting it go on.
        ASSERT_FALSE(engine.live().activities().isEmpty());
        EXPECT_EQ(engine.live().activities().first().title, QStringLiteral("Copied chat"));
    }
    engine.runStatusLine().setRunning(false);
}

TEST_F(ChatPanelTest, MessagesAndStatusChangesAreAnnouncedForTheErrorWatch)
{
    AgentCenterView& view = showPanel();
    // The spy is made after the panel is shown, so signals sent while the panel was being built
    // are not counted.
    QSignalSpy rendered(&view, &AgentCenterView::messagesRendered);
    engine.chatRows().setMessages({ChatMessageFactory::newChatMessage(ChatMessageRole::assistant, QStringLiteral("Error: boom"))});
    // No events are processed in between: the signal has to come directly from the change, once
    // for the messages and once more for the status line.
    EXPECT_EQ(rendered.count(), 1);
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("❌ Build failed"));
    EXPECT_EQ(rendered.count(), 2);
    // Nothing is drawn for a failure: no banner appears anywhere in the panel.
    EXPECT_TRUE(view.findChildren<AgentErrorBanner*>().isEmpty());
}

TEST_F(ChatPanelTest, SlotsTakeTheirWidgetsAndReplaceThem)
{
    AgentCenterView& view = showPanel();
    // The panel fills its slots with the transcript and the footer deck, whose composer
    // holds the attachment tiles; with nothing attached they take no room.
    EXPECT_EQ(view.transcriptWidget(), static_cast<QWidget*>(view.transcript()));
    ASSERT_NE(view.composer(), nullptr);
    EXPECT_TRUE(view.footerWidget()->isAncestorOf(view.composer()));
    EXPECT_TRUE(view.composer()->isAncestorOf(view.attachmentTiles()));
    EXPECT_FALSE(view.attachmentTiles()->isVisible());

    // The labels are created without a parent. Setting them as slot widgets places them inside the
    // chat column, whose widget tree then owns them.
    auto* transcript = new QLabel(QStringLiteral("transcript"));
    view.setTranscriptWidget(transcript);
    auto* footer = new QLabel(QStringLiteral("composer"));
    view.setFooterWidget(footer);
    QCoreApplication::processEvents();
    EXPECT_TRUE(transcript->isVisible());
    EXPECT_TRUE(footer->isVisible());
    EXPECT_TRUE(view.chatColumn()->isAncestorOf(transcript));
    EXPECT_TRUE(view.chatColumn()->isAncestorOf(footer));
    // The footer sits below the transcript, inside 12-point side insets.
    EXPECT_GT(chatFrameOrigin(footer, view.chatColumn()).y(),
              chatFrameOrigin(transcript, view.chatColumn()).y() + transcript->height());
    EXPECT_EQ(chatFrameOrigin(footer, view.chatColumn()).x(), 12);
    // The footer's bottom edge plus 12 points meets the column's bottom, so the inset applies
    // below it as well as at the sides.
    EXPECT_EQ(chatFrameOrigin(footer, view.chatColumn()).y() + footer->height() + 12, view.chatColumn()->height());

    QPointer<QLabel> first = footer;
    view.setFooterWidget(new QLabel(QStringLiteral("second")));
    // A QPointer turns null when its object is destroyed. No events are processed before this
    // check, so the replaced footer has to be deleted at once and not by a later deleteLater.
    EXPECT_TRUE(first.isNull());
    // A null widget is allowed and empties the slot.
    view.setFooterWidget(nullptr);
    EXPECT_EQ(view.footerWidget(), nullptr);
}

TEST_F(ChatPanelTest, ContextBarFollowsTheChatLockAndTheOpenFolder)
{
    AgentCenterView& view = showPanel();
    ChatProjectContextBar* bar = view.contextBar();
    // With no project path set, the label falls back to "Home" and the warning is shown.
    EXPECT_EQ(bar->projectLabel()->text(), QStringLiteral("Chat project: Home"));
    EXPECT_FALSE(bar->noProjectWarning()->isHidden());
    LiveStateSeed(engine.live()).setActiveChatProjectPath(QStringLiteral("/work/projects/Tally"));
    // Only the last part of the path is displayed, so "/work/projects/Tally" reads "Tally". The
    // bar follows the engine's state without a call from the test.
    EXPECT_EQ(bar->projectLabel()->text(), QStringLiteral("Chat project: Tally"));
    EXPECT_TRUE(bar->noProjectWarning()->isHidden());
}

// The panel as the main window shows it during a run, grabbed and sampled.
TEST_F(ChatPanelTest, ScreenshotShowsTheStatusColumnAtItsStoredWidthTheDividerAndTheChat)
{
    // 336 differs from the default of 300, so the pixel checks fail if the stored width is
    // ignored. The run's state is also set before the panel is built, so it appears in the first
    // layout.
    prefs.setAgentStatusColumnWidth(336);
    engine.runStatusLine().setRunning(true);
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("Step 3/12 · write_file"));
    engine.connectionCheck().showLine(QStringLiteral("● Connected · qwen3:8b"));
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = QStringLiteral("Build the login screen");
    job.status = JobStatus::running;
    job.step = 3;
    job.maxSteps = 12;
    job.currentTool = QStringLiteral("write_file");
    job.isBackground = true;
    RunPartsSeed(engine.runs()).background().setJobs({job});
    JobProgressSnapshot progress;
    progress.fraction = 0.42;
    progress.phase = QStringLiteral("Building");
    progress.detail = QStringLiteral("Writing LoginView.swift");
    progress.activeWorkers = 1;
    progress.maxWorkers = 4;
    engine.progress().setJobProgress(progress);
    engine.activity().logActivity(QStringLiteral("hammer.fill"), QStringLiteral("write_file"), QStringLiteral("LoginView.swift"));
    // The task carries the job's own id and title, so both describe the same piece of work.
    LiveStateSeed(engine.live()).setWorkerTabTasks({{job.id, job.title, QStringLiteral("qwen3:8b"), QStringLiteral("writing"),
                                      DerozuTaskRunStatus::running, false}});
    LiveStateSeed(engine.live()).setWorkingTasks(engine.live().workerTabTasks());

    AgentCenterView& view = showPanel(1100, 760);
    // ARGB32 gives the pixels a known layout with an alpha channel. The image is read at widget
    // coordinates, which match its pixels only at a device pixel ratio of 1.
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The picture is saved only when the variable names a directory; the checks below do not
    // depend on it.
    if (const QByteArray dir = qgetenv("DUZIVE_SCREENSHOT_DIR"); !dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("chat-panel.png")));

    const int rowTop = chatFrameOrigin(view.statusColumn(), &view).y();
    // Halfway down the row of columns, well away from the project bar above and the panel's lower
    // edge.
    const int y = rowTop + (view.height() - rowTop) / 2;
    EXPECT_EQ(view.statusColumn()->width(), 336);
    // The divider's 8 points start exactly at the stored width and carry the border
    // colour, unlike the columns on either side.
    const QRgb handle = shot.pixel(336 + 1, y);
    const QRgb sidebar = StudioTheme::sidebar().rgb();
    EXPECT_NE(handle, sidebar);
    EXPECT_EQ(shot.pixel(336 + PanelResizeHandle::thickness - 2, y), handle);
    EXPECT_NE(shot.pixel(335, y), handle);
    EXPECT_NE(shot.pixel(336 + PanelResizeHandle::thickness, y), handle);
    // The status column is drawn on the sidebar colour at its trailing edge; the chat
    // column's transcript ground is darker than the sidebar.
    EXPECT_EQ(shot.pixel(332, rowTop + 4), sidebar);
    const QPoint ground = chatFrameOrigin(view.transcript(), &view) + QPoint(40, 20);
    const QColor transcript = shot.pixelColor(ground);
    EXPECT_NE(transcript.rgb(), sidebar);
    // Lightness is compared and not an exact colour, so the theme can change its shades as long as
    // the transcript stays darker.
    EXPECT_LT(transcript.lightness(), QColor(sidebar).lightness());
    // The whole panel is painted: no transparent pixel.
    EXPECT_EQ(qAlpha(shot.pixel(view.width() - 1, view.height() - 1)), 255);
}

} // namespace
