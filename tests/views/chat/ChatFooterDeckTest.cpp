/*
 * Exercises the area under the chat: a stats bar that condenses engine state into short labels,
 * and a deck that stacks that bar, a to-do panel, a queue bar and the composer. The fixture
 * registers one active model profile, so the model label has a known name to show. State is pushed
 * through the engine's parts, the preferences or the registry, and the widgets are mostly read
 * back with no event processing in between, so they have to update within the setter call. The
 * last test puts two views on one UserTaskQueue and checks that a change made through either
 * reaches both.
 */
#include "views/ChatPanelTestFixture.h"

#include "app/AgentEngineChatGateway.h"
#include "services/jobs/JobProgressSnapshot.h"
#include "services/jobs/UserTaskQueue.h"
#include "theme/StudioTheme.h"
#include "views/agent/TaskQueuePanelView.h"
#include "views/agent/TaskQueuePanelViewAddSheet.h"
#include "views/agent/TaskQueuePanelViewRow.h"
#include "views/chat/AgentWorkerStatsBar.h"
#include "views/chat/ChatFooterDeck.h"
#include "views/chat/ChatPanelController.h"
#include "views/chat/ChatQueueBar.h"
#include "views/chat/ChatStatusColumn.h"
#include "views/common/LineClampedLabel.h"

#include "support/RunPartsSeed.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <memory>

namespace {

// Gives each job a fresh id, so several jobs in one list stay distinct. The title is the same for
// all because the tests vary only the status and the background flag.
AgentJob footerJob(JobStatus status, bool background)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = QStringLiteral("job");
    job.status = status;
    job.isBackground = background;
    return job;
}

TEST(AgentWorkerStatsBarCountTest, RunningJobsCountForegroundAndBackgroundButNeverQueuedOrEnded)
{
    EXPECT_EQ(AgentWorkerStatsBar::runningJobsCount({}), 0);
    // The first two jobs differ only in the background flag and both count, giving 2. The other
    // four cover queued, done, failed and cancelled and add nothing, whichever flag they carry.
    const QList<AgentJob> jobs{
        footerJob(JobStatus::running, true),    footerJob(JobStatus::running, false),
        footerJob(JobStatus::queued, true),     footerJob(JobStatus::done, true),
        footerJob(JobStatus::failed, false),    footerJob(JobStatus::cancelled, true),
    };
    EXPECT_EQ(AgentWorkerStatsBar::runningJobsCount(jobs), 2);
}

class ChatFooterTest : public ChatPanelTest {
protected:
    // The default initializer runs before the constructor body, so the controller is built while
    // the profile below is not yet registered. The gateway is handed over by unique_ptr, and the
    // controller then owns it.
    ChatPanelController controller{std::make_unique<AgentEngineChatGateway>(engine), workspace, registry, prefs};

    ChatFooterTest()
    {
        ModelProfile profile;
        profile.id = QUuid::createUuid();
        profile.name = QStringLiteral("Studio Qwen");
        profile.modelID = QStringLiteral("qwen3:8b");
        // The profile goes into the registry before its id is made active, so the active id names
        // an entry that is already there.
        registry.setProfiles({profile});
        registry.setActiveProfileID(profile.id);
    }
};

TEST_F(ChatFooterTest, IdleEngineShowsTheLiveFormTheProfileAndNoRunningCount)
{
    AgentWorkerStatsBar bar(engine.live(), registry, prefs);
    // Children of an unshown window report isVisible() as false, so without this call the two
    // hidden-label checks below would pass whatever the bar did.
    bar.show();
    // With no jobs the maximum still reads 1. The last row of the progress table shows the same
    // text for a snapshot whose maximum is 0.
    EXPECT_EQ(bar.armyLabel()->text(), QStringLiteral("0 live · 2 AI · 0/1 workers"));
    EXPECT_FALSE(bar.runningLabel()->isVisible());
    EXPECT_EQ(bar.modelLabel()->text(), QStringLiteral("Studio Qwen"));
    EXPECT_EQ(bar.modelLabel()->color(), StudioTheme::muted());
    EXPECT_FALSE(bar.connectionLabel()->isVisible());
    EXPECT_FALSE(bar.iconLabel()->pixmap().isNull());
    EXPECT_EQ(bar.armyLabel()->maxLines(), 1);
    EXPECT_EQ(bar.layout()->contentsMargins(), QMargins(12, 8, 12, 8));
}

TEST_F(ChatFooterTest, ArmyLabelFollowsTheJobProgress)
{
    // One bar lives through the whole table, so each row checks an update of an existing label,
    // including the way back from the arming form, and not just the text built at construction.
    AgentWorkerStatsBar bar(engine.live(), registry, prefs);
    struct Case {
        const char* name;
        bool hyper;
        int active, max, queued, completed;
        // An absent slice count is a different state from a number: only when it is absent does
        // the label fall back to the completed workers.
        std::optional<int> slices;
        const char* label;
    };
    // The done count is the slices if present, otherwise the completed workers: slices 40 with 3
    // completed gives 40/8, and without slices 3/8. It is not capped at the maximum. The arming
    // form needs hyper mode with nothing active and nothing done, and the queued part appears only
    // when workers are queued.
    const Case cases[] = {
        {"hyper mode before any worker", true, 0, 8, 0, 0, std::nullopt, "Arming · 0/8"},
        {"hyper mode, one worker active", true, 1, 8, 0, 0, std::nullopt, "1 live · 2 AI · 0/8 workers"},
        {"hyper mode, one worker completed", true, 0, 8, 0, 1, std::nullopt, "0 live · 2 AI · 1/8 workers"},
        // Slices done alone do not end the arming form's condition, but the label then
        // has a done count and shows the live form.
        {"hyper mode, slices done", true, 0, 8, 0, 0, 5, "0 live · 2 AI · 5/8 workers"},
        {"no hyper mode", false, 0, 8, 0, 0, std::nullopt, "0 live · 2 AI · 0/8 workers"},
        {"slices preferred to completed", false, 2, 8, 0, 3, 40, "2 live · 2 AI · 40/8 workers"},
        {"completed without slices", false, 2, 8, 0, 3, std::nullopt, "2 live · 2 AI · 3/8 workers"},
        {"queued workers", false, 3, 8, 2, 0, std::nullopt, "3 live · 2 AI · 0/8 workers · 2 queued"},
        {"maximum below one", false, 0, 0, 0, 0, std::nullopt, "0 live · 2 AI · 0/1 workers"},
    };
    for (const Case& c : cases) {
        JobProgressSnapshot progress;
        progress.hyperModeActive = c.hyper;
        progress.activeWorkers = c.active;
        progress.maxWorkers = c.max;
        progress.queuedWorkers = c.queued;
        progress.completedWorkers = c.completed;
        progress.logicalSlicesDone = c.slices;
        engine.progress().setJobProgress(progress);
        // The expected labels are narrow strings containing a non-ASCII middle dot, so they are
        // decoded as UTF-8. The label is read directly after the progress is set, which requires
        // the bar to react synchronously.
        EXPECT_EQ(bar.armyLabel()->text(), QString::fromUtf8(c.label)) << c.name;
    }
}

TEST_F(ChatFooterTest, RunningCountModelTextAndConnectionColours)
{
    QWidget host;
    // The bar belongs to the host through Qt parentage and is deleted with it, so there is no
    // delete here. Showing the host also shows the bar, which the isVisible() checks depend on.
    auto* bar = new AgentWorkerStatsBar(engine.live(), registry, prefs, &host);
    host.show();

    // Two of these four jobs are running, one background and one foreground, so the label must
    // read "2 running".
    RunPartsSeed(engine.runs()).background().setJobs({footerJob(JobStatus::running, true), footerJob(JobStatus::running, false),
                           footerJob(JobStatus::queued, true), footerJob(JobStatus::done, true)});
    EXPECT_TRUE(bar->runningLabel()->isVisible());
    EXPECT_EQ(bar->runningLabel()->text(), QStringLiteral("2 running"));
    EXPECT_EQ(bar->runningLabel()->palette().color(QPalette::WindowText), StudioTheme::systemGreen());
    // With a single failed job the count drops to 0, and the label is then hidden instead of
    // reading "0 running".
    RunPartsSeed(engine.runs()).background().setJobs({footerJob(JobStatus::failed, true)});
    EXPECT_FALSE(bar->runningLabel()->isVisible());

    // Using all models overrides the profile name in the label. Turning it off brings the name
    // back without touching the registry.
    prefs.setUseAllModelsEnabled(true);
    EXPECT_EQ(bar->modelLabel()->text(), QStringLiteral("All Models"));
    prefs.setUseAllModelsEnabled(false);
    EXPECT_EQ(bar->modelLabel()->text(), QStringLiteral("Studio Qwen"));

    struct Line {
        QString text;
        QColor color;
    };
    // The colour follows the form of the line: the connected line is green and the other two are
    // orange. The third also contains a filled dot, but at its end, so the mere presence of that
    // dot must not make a line green.
    for (const Line& line : {Line{QStringLiteral("● Connected · qwen3:8b"), StudioTheme::systemGreen()},
                             Line{QStringLiteral("○ Offline"), StudioTheme::systemOrange()},
                             Line{QStringLiteral("Reconnecting ●"), StudioTheme::systemOrange()}}) {
        engine.connectionCheck().showLine(line.text);
        EXPECT_TRUE(bar->connectionLabel()->isVisible()) << line.text.toStdString();
        EXPECT_EQ(bar->connectionLabel()->text(), line.text);
        EXPECT_EQ(bar->connectionLabel()->color(), line.color) << line.text.toStdString();
    }
    // A null line hides the label, so the bar returns to its state from before the first check.
    engine.connectionCheck().showLine(QString());
    EXPECT_FALSE(bar->connectionLabel()->isVisible());
}

// In the chat column of the default window a long connection line is the text that
// gives way: the army count and the model keep their words whole and the line is cut at
// its end.
TEST_F(ChatFooterTest, ALongConnectionLineGivesWayToTheArmyAndTheModel)
{
    // The copy keeps its id, so after setProfiles the active id still matches and the bar shows
    // the longer name.
    ModelProfile profile = registry.activeProfile();
    profile.name = QStringLiteral("Dirodovo 2.5 Zuvo");
    registry.setProfiles({profile});
    engine.connectionCheck().showLine(
        QStringLiteral("○ LAN http://127.0.0.1:18437 (qwen2.5-coder:7b, qwen3:14b) reachable — no model has answered yet"));
    // The bar is built after the connection line was set, so it has to pick up the current line at
    // construction and cannot wait for the next change.
    AgentWorkerStatsBar bar(engine.live(), registry, prefs);
    for (const int width : {576, 460}) {
        SCOPED_TRACE(width);
        bar.resize(width, bar.sizeHint().height());
        bar.show();
        // Resizing and showing only schedule part of the layout work. The label widths read below
        // are final once these events have run.
        QCoreApplication::processEvents();
        // At its real width each of these labels must yield one displayed line equal to its full
        // text, meaning that it was neither wrapped nor cut.
        for (const LineClampedLabel* whole : {bar.armyLabel(), bar.modelLabel()})
            EXPECT_EQ(whole->displayedLines(whole->width()), QStringList{whole->text()});
        const LineClampedLabel* line = bar.connectionLabel();
        ASSERT_EQ(line->displayedLines(line->width()).size(), 1);
        // U+2026 is the ellipsis character, the mark of a line cut at its end.
        EXPECT_TRUE(line->displayedLines(line->width()).first().endsWith(QChar(0x2026)));
        // Giving way has a limit: the line keeps at least 60 pixels, so it is never squeezed out
        // altogether.
        EXPECT_GE(line->width(), 60);
        // QRect::right() is left + width - 1, hence the extra 1. At width 576 the label ends at
        // 563, flush with the 12 pixel right margin.
        EXPECT_EQ(line->geometry().right(), width - 1 - 12);
    }
}

TEST_F(ChatFooterTest, StatsBarIsARoundedPanelCard)
{
    AgentWorkerStatsBar bar(engine.live(), registry, prefs);
    bar.resize(420, 36);
    // Sample positions are computed from the image, not from 420 by 36, because a grab on a
    // high-density screen has more pixels than the widget's logical size.
    const QImage image = bar.grab().toImage();
    // Inside: the panel colour; the corner itself lies outside the rounded edge.
    const QColor inside = image.pixelColor(image.width() / 2, image.height() - 3);
    // rgb() leaves out the alpha value, so only the colour channels are compared.
    EXPECT_EQ(inside.rgb(), StudioTheme::panel().rgb());
    EXPECT_NE(image.pixelColor(0, 0).rgb(), StudioTheme::panel().rgb());
}

TEST_F(ChatFooterTest, DeckStacksItsFourPartsAndOwnsTheComposer)
{
    // A QPointer turns null when its widget is destroyed, which lets the check after deck.reset()
    // prove that the deck deleted the composer.
    QPointer<QWidget> composer = new QWidget;
    auto deck = std::make_unique<ChatFooterDeck>(engine.live(), engine.runs(), registry, prefs, RunPartsSeed(engine.runs()).todos().queue(), controller,
                                                 composer.data());
    QLayout* rows = deck->layout();
    EXPECT_EQ(rows->contentsMargins(), QMargins());
    EXPECT_EQ(rows->spacing(), 8);
    ASSERT_EQ(rows->count(), 4);
    EXPECT_EQ(rows->itemAt(0)->widget(), deck->statsBar());
    // The to-do panel is not a direct row: it sits in a wrapper widget that supplies the 16 pixel
    // side margins, so the layout item is the panel's parent.
    EXPECT_EQ(rows->itemAt(1)->widget(), deck->todoPanel()->parentWidget());
    EXPECT_EQ(rows->itemAt(2)->widget(), deck->queueBar());
    EXPECT_EQ(rows->itemAt(3)->widget(), composer.data());
    EXPECT_EQ(deck->composer(), composer.data());
    EXPECT_FALSE(deck->todoPanel()->isEmbedded());
    EXPECT_EQ(deck->todoPanel()->parentWidget()->layout()->contentsMargins(), QMargins(16, 0, 16, 0));

    deck->resize(600, 400);
    deck->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(deck->queueBar()->isHidden()) << "nothing queued takes no room";
    EXPECT_TRUE(composer->isVisible());
    // Keeping a prompt in the engine is enough to reveal the queue bar; the deck is not told
    // separately and no events are processed in between.
    engine.chatPanel().keepQueuedPrompt(QStringLiteral("next: tests"));
    EXPECT_TRUE(deck->queueBar()->isVisible());

    deck.reset();
    EXPECT_TRUE(composer.isNull());

    // Without a composer the deck leaves the fourth row out altogether and does not put an empty
    // placeholder there.
    ChatFooterDeck bare(engine.live(), engine.runs(), registry, prefs, RunPartsSeed(engine.runs()).todos().queue(), controller, nullptr);
    EXPECT_EQ(bare.layout()->count(), 3);
    EXPECT_EQ(bare.composer(), nullptr);
}

TEST_F(ChatFooterTest, DeckToDosAndTheStatusColumnCardShowTheSameQueue)
{
    // The process's one to-do queue: other tests may have left items in it.
    UserTaskQueue& queue = RunPartsSeed(engine.runs()).todos().queue();
    queue.setItems({});
    ChatFooterDeck deck(engine.live(), engine.runs(), registry, prefs, queue, controller, nullptr);
    ChatStatusColumn column(engine.live(), engine.runs(), engine.missions(), prefs, queue);
    // Only the deck is shown. The column stays unshown, so its rows must follow the queue even
    // while it is not visible.
    deck.show();
    // Busy, so an added to-do waits in the queue instead of starting a run.
    engine.runStatusLine().setRunning(true);

    // Collects the titles in row order, so comparing two lists checks the order of the items as
    // well as their presence.
    const auto titles = [](const TaskQueuePanelView* panel) {
        QStringList shown;
        for (const TaskQueuePanelViewRow* row : panel->rowViews())
            shown.append(row->item().title);
        return shown;
    };

    deck.todoPanel()->openAddSheet();
    deck.todoPanel()->addSheet()->titleField()->setPlainText(QStringLiteral("Write the changelog"));
    deck.todoPanel()->submitAddSheet();
    EXPECT_EQ(titles(deck.todoPanel()), QStringList{QStringLiteral("Write the changelog")});
    EXPECT_EQ(titles(column.todos()), QStringList{QStringLiteral("Write the changelog")});

    // The same steps from the other side: an item added through the column must also appear in the
    // deck.
    column.todos()->openAddSheet();
    column.todos()->addSheet()->titleField()->setPlainText(QStringLiteral("Tag the release"));
    column.todos()->submitAddSheet();
    EXPECT_EQ(titles(deck.todoPanel()).size(), 2);
    EXPECT_EQ(titles(column.todos()), titles(deck.todoPanel()));

    // Deleting from the deck's row (the card has no row actions) leaves both with one.
    const QList<TaskQueuePanelViewRow*> rows = deck.todoPanel()->rowViews();
    // Stops the test before first() and last(), which must not be called on an empty list.
    ASSERT_EQ(rows.size(), 2);
    ASSERT_NE(rows.first()->deleteButton(), nullptr);
    // The title is copied before the click, so nothing afterwards reads a row pointer that the
    // deletion may have invalidated.
    const QString kept = rows.last()->item().title;
    rows.first()->deleteButton()->click();
    EXPECT_EQ(titles(deck.todoPanel()), QStringList{kept});
    EXPECT_EQ(titles(column.todos()), QStringList{kept});
    // Emptied first, so that going idle starts nothing.
    queue.setItems({});
    engine.runStatusLine().setRunning(false);
}

} // namespace
