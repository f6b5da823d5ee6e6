/*
 * Checks a live-run panel on two levels: the functions that derive from a
 * DerozuLiveChatPanelInputs what should be drawn, and the widget built from those same inputs. The
 * model tests change one input at a time and compare the result; the widget tests construct the
 * panel, show it, then push changed inputs through setInputs or click a header. Whether the panel
 * is folded lives outside it, in a LivePanelFoldState that the panel reads and writes through a
 * pair of callbacks, so that state has to outlive the panel. The last test renders the panel over
 * a known background and reads pixels back.
 */
#include "theme/StudioTheme.h"
#include "views/agent/DerozuLiveChatPanel.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/common/LineClampedLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

namespace LivePanelModel = DerozuLiveChatPanelViewModel;

AgentThinkingLine livePanelLine(int number, AgentThinkingLine::Kind kind = AgentThinkingLine::Kind::thought)
{
    return {QUuid::createUuid(), kind, QStringLiteral("line %1").arg(number),
            QDateTime::fromSecsSinceEpoch(1'800'000'000 + number, Qt::UTC)};
}

// Model name and sub-status are the same for every task built here, so tasks differ in title,
// status and the foreground flag, the last two being what the visibility tests vary.
DerozuActiveTask livePanelTask(const QString& title, DerozuTaskRunStatus status, bool foreground = false)
{
    DerozuActiveTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.modelName = QStringLiteral("qwen3");
    task.subStatus = QStringLiteral("step");
    task.status = status;
    task.isForeground = foreground;
    return task;
}

// Each call draws a new id, so two calls give two separate events with equal content. Tests that
// need another kind take this one and overwrite its fields.
AgentTraceEvent livePanelRead()
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.kind = AgentTraceEvent::Kind::read;
    event.title = QStringLiteral("Read");
    event.path = QStringLiteral("/p/main.c");
    return event;
}

// Stands in for the embedder that owns the fold flag. It starts unfolded, and tests read the flag
// directly to see what a header click wrote.
struct LivePanelFoldState {
    bool expanded = true;
    // Both callbacks capture this, so they point into this very object. Each test declares the
    // state before the panel, which makes the panel go first when the scope ends.
    DerozuLiveChatPanel::Binding binding()
    {
        return {[this] { return expanded; }, [this](bool value) { expanded = value; }};
    }
};

} // namespace

TEST(LiveChatPanelModel, DrawnOnlyForARunThatHasSomethingToShow)
{
    // Drawn and first section are listed separately because neither follows from the other: a
    // foreground task draws the panel while the first section stays none.
    struct Case {
        const char* name;
        DerozuLiveChatPanelInputs inputs;
        bool drawn;
        LivePanelModel::FirstSection first;
    };
    // The baseline fills in to-dos, research, a compact status and a thought time, none of which
    // may draw the panel without a run. Every row below starts from it, so a row that expects true
    // proves that its own change made the difference.
    DerozuLiveChatPanelInputs idle;
    idle.todos = {{QStringLiteral("1"), QStringLiteral("Later"), QStringLiteral("pending"), QStringLiteral("low")}};
    idle.researchPreview = QStringLiteral("notes");
    idle.compactStatus = QStringLiteral("Reading files");
    idle.thoughtHeaderSeconds = 9;

    // Works on a copy of the baseline, so the change made for one row can't leak into the next.
    auto with = [&idle](auto change) {
        DerozuLiveChatPanelInputs inputs = idle;
        change(inputs);
        return inputs;
    };
    using First = LivePanelModel::FirstSection;
    const QList<Case> cases = {
        {"to-dos and research alone", idle, false, First::none},
        {"running", with([](auto& in) { in.isRunning = true; }), true, First::timeline},
        {"an explored summary", with([](auto& in) { in.exploredSummary = QStringLiteral("Explored 1 file"); }), true,
         First::timeline},
        {"a next step", with([](auto& in) { in.plannedNextStep = QStringLiteral("Build"); }), true, First::timeline},
        {"trace events and lines", with([](auto& in) {
             // Both kinds of content are present here, and the timeline wins over the legacy
             // lines. The row after this one drops the event and gets the legacy section instead.
             in.traceEvents = {livePanelRead()};
             in.lines = {livePanelLine(1)};
         }),
         true, First::timeline},
        {"only lines", with([](auto& in) { in.lines = {livePanelLine(1)}; }), true, First::legacy},
        {"finished tasks only", with([](auto& in) {
             // A finished background task is filtered out by visibleTasks, so nothing is left to
             // draw.
             in.tasks = {livePanelTask(QStringLiteral("a"), DerozuTaskRunStatus::done)};
         }),
         false, First::none},
        {"a foreground task", with([](auto& in) {
             // The foreground flag keeps a task visible even though it failed. It counts as
             // content for isDrawn but not as a section, hence true together with none.
             in.tasks = {livePanelTask(QStringLiteral("a"), DerozuTaskRunStatus::failed, true)};
         }),
         true, First::none},
    };
    // isDrawn takes the filtered tasks as an argument, so the check has to pass the result of
    // visibleTasks and not the raw task list. The row name is printed on failure, as the loop
    // would otherwise hide which row broke.
    for (const Case& c : cases) {
        EXPECT_EQ(LivePanelModel::isDrawn(c.inputs, LivePanelModel::visibleTasks(c.inputs)), c.drawn) << c.name;
        EXPECT_EQ(LivePanelModel::firstSection(c.inputs), c.first) << c.name;
    }
}

TEST(LiveChatPanelModel, VisibleTasksKeepRunningAndForegroundOrSynthesiseOneWorkingRow)
{
    DerozuLiveChatPanelInputs inputs;
    // Of the five, b stays because it runs and e because it is in the foreground despite having
    // failed. The queued d is dropped like the finished a and c, and the list order is kept.
    inputs.tasks = {livePanelTask(QStringLiteral("a"), DerozuTaskRunStatus::done),
                    livePanelTask(QStringLiteral("b"), DerozuTaskRunStatus::running),
                    livePanelTask(QStringLiteral("c"), DerozuTaskRunStatus::done),
                    livePanelTask(QStringLiteral("d"), DerozuTaskRunStatus::queued),
                    livePanelTask(QStringLiteral("e"), DerozuTaskRunStatus::failed, true)};
    QStringList titles;
    for (const DerozuActiveTask& task : LivePanelModel::visibleTasks(inputs))
        titles.append(task.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("b"), QStringLiteral("e")}));

    // With no tasks and no run there is no row to make up, so the list stays empty.
    inputs.tasks.clear();
    EXPECT_TRUE(LivePanelModel::visibleTasks(inputs).isEmpty());

    inputs.isRunning = true;
    const QList<DerozuActiveTask> first = LivePanelModel::visibleTasks(inputs);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].title, QStringLiteral("Working\u2026"));
    EXPECT_EQ(first[0].subStatus, QStringLiteral("Planning next moves\u2026"));
    EXPECT_TRUE(first[0].modelName.isEmpty());
    EXPECT_EQ(first[0].status, DerozuTaskRunStatus::running);
    EXPECT_TRUE(first[0].isForeground);
    // A fresh identity on every derivation.
    EXPECT_NE(LivePanelModel::visibleTasks(inputs)[0].id, first[0].id);

    inputs.compactStatus = QStringLiteral("Reading files");
    EXPECT_EQ(LivePanelModel::visibleTasks(inputs)[0].subStatus, QStringLiteral("Reading files"));
}

// An explicit next step wins over the compact status; the status is used while the step is empty.
TEST(LiveChatPanelModel, TheNextStepFallsBackToTheCompactStatusAndLegacyLinesKeepTheLast8)
{
    DerozuLiveChatPanelInputs inputs;
    inputs.compactStatus = QStringLiteral("Reading files");
    EXPECT_EQ(LivePanelModel::timelineInputs(inputs).plannedNextStep, QStringLiteral("Reading files"));
    inputs.plannedNextStep = QStringLiteral("Run the build");
    EXPECT_EQ(LivePanelModel::timelineInputs(inputs).plannedNextStep, QStringLiteral("Run the build"));

    QList<AgentThinkingLine> lines;
    for (int number = 1; number <= 12; ++number)
        lines.append(livePanelLine(number));
    const QList<AgentThinkingLine> last = LivePanelModel::legacyLines(lines);
    ASSERT_EQ(last.size(), 8);
    EXPECT_EQ(last.first().text, QStringLiteral("line 5"));
    EXPECT_EQ(last.last().text, QStringLiteral("line 12"));
    // A list shorter than the limit comes back whole: three in, three out.
    EXPECT_EQ(LivePanelModel::legacyLines(lines.mid(0, 3)).size(), 3);
}

TEST(LiveChatPanel, ARunningBlockShowsTheTimelineAndAWorkingRowWithoutStop)
{
    LivePanelFoldState state;
    DerozuLiveChatPanelInputs inputs;
    inputs.isRunning = true;
    inputs.compactStatus = QStringLiteral("Reading files");
    DerozuLiveChatPanel panel(inputs, state.binding());
    panel.resize(420, 400);
    panel.show();
    // Lets the pending show and layout events run before the widgets are inspected.
    QApplication::processEvents();

    ASSERT_TRUE(panel.isDrawn());
    // Pointers are checked with ASSERT wherever the next lines go through them, so a missing part
    // ends the test with a message and not with a crash.
    ASSERT_NE(panel.timeline(), nullptr);
    EXPECT_EQ(panel.legacyHeader(), nullptr);
    ASSERT_NE(panel.timeline()->placeholderLabel(), nullptr);
    EXPECT_EQ(panel.timeline()->nextStepLabel()->text(), QStringLiteral("Next: Reading files"));
    ASSERT_EQ(panel.taskRows().size(), 1);
    // The rows are handed out under a more general type, so the cast also checks that this one
    // really is a task row.
    auto* row = qobject_cast<DerozuTaskRowView*>(panel.taskRows()[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isCompact());
    EXPECT_EQ(row->stopButton(), nullptr);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Working\u2026"));
    EXPECT_EQ(row->subStatusLine()->text(), QStringLiteral("Reading files"));
    // Looks through every button under the panel, not just the row's own, so a stop control added
    // elsewhere would be caught too.
    for (const QAbstractButton* button : panel.findChildren<QAbstractButton*>())
        EXPECT_NE(button->text(), QStringLiteral("Stop"));
}

// No run and no trace events leave the lines as the sole content, which selects the legacy
// section: no timeline, a "Done" header and the trimmed lines.
TEST(LiveChatPanel, AFinishedRunWithOnlyThinkingLinesFoldsItsLast8UnderDone)
{
    LivePanelFoldState state;
    DerozuLiveChatPanelInputs inputs;
    // Odd numbers become actions and even ones done lines. All of 5 to 12 are expected below, so
    // the kind of a line must not decide whether it is kept.
    for (int number = 1; number <= 12; ++number)
        inputs.lines.append(livePanelLine(number, number % 2 ? AgentThinkingLine::Kind::action
                                                             : AgentThinkingLine::Kind::done));
    DerozuLiveChatPanel panel(inputs, state.binding());
    panel.show();
    QApplication::processEvents();

    EXPECT_EQ(panel.timeline(), nullptr);
    ASSERT_NE(panel.legacyHeader(), nullptr);
    EXPECT_EQ(panel.legacyHeaderTitle()->text(), QStringLiteral("Done"));
    ASSERT_EQ(panel.legacyLineLabels().size(), 8);
    EXPECT_EQ(panel.legacyLineLabels().first()->text(), QStringLiteral("line 5"));
    EXPECT_EQ(panel.legacyLineLabels().last()->text(), QStringLiteral("line 12"));
    EXPECT_TRUE(panel.legacyLinesArea()->isVisible());
    EXPECT_TRUE(panel.taskRows().isEmpty());

    // The click has to write false through the binding and hide the lines, while the header stays
    // visible so that the user can unfold them again.
    panel.legacyHeader()->click();
    EXPECT_FALSE(state.expanded);
    EXPECT_FALSE(panel.legacyLinesArea()->isVisible());
    EXPECT_TRUE(panel.legacyHeader()->isVisible());
}

// The panel swaps one section for the other as its inputs change, and the fold flag has to carry
// over. The steps below build on each other: fold in the timeline, switch to the legacy lines,
// unfold there.
TEST(LiveChatPanel, BothHeadersFoldTheOneStateTheEmbedderOwns)
{
    LivePanelFoldState state;
    DerozuLiveChatPanelInputs inputs;
    inputs.traceEvents = {livePanelRead()};
    inputs.lines = {livePanelLine(1), livePanelLine(2)};
    inputs.researchPreview = QStringLiteral("notes");
    DerozuLiveChatPanel panel(inputs, state.binding());
    panel.show();
    QApplication::processEvents();

    // A finished run with trace content keeps the timeline, whatever the lines hold.
    ASSERT_NE(panel.timeline(), nullptr);
    EXPECT_EQ(panel.legacyHeader(), nullptr);
    EXPECT_EQ(panel.timeline()->headerTitle()->text(), QStringLiteral("Reasoning"));
    EXPECT_FALSE(panel.timeline()->activityIndicator()->isVisible());

    // The timeline's own folding survives new inputs.
    DeepReasoningTimelineView* timeline = panel.timeline();
    // Opens the research part, a fold separate from the one the embedder holds. It would be lost
    // if setInputs built a new timeline, which is why the pointer is compared after the update as
    // well.
    timeline->researchButton()->click();
    inputs.traceEvents.append(livePanelRead());
    panel.setInputs(inputs);
    EXPECT_EQ(panel.timeline(), timeline);
    EXPECT_TRUE(timeline->researchExpanded());

    // The flag started true, so one click on the timeline header leaves it false. That value is
    // what the legacy header must pick up further down.
    timeline->headerButton()->click();
    EXPECT_FALSE(state.expanded);
    EXPECT_FALSE(timeline->body()->isVisible());

    // The trace is cleared: the "Done" header takes over the same folded state.
    inputs.traceEvents.clear();
    // The lines are still in the inputs, so with the trace gone the first section changes from
    // timeline to legacy.
    inputs.researchPreview.clear();
    panel.setInputs(inputs);
    EXPECT_EQ(panel.timeline(), nullptr);
    ASSERT_NE(panel.legacyHeader(), nullptr);
    EXPECT_FALSE(panel.legacyLinesArea()->isVisible());
    // The second click of the test turns the shared flag from false back to true, this time from
    // the other header.
    panel.legacyHeader()->click();
    EXPECT_TRUE(state.expanded);
    EXPECT_TRUE(panel.legacyLinesArea()->isVisible());
}

// The inputs match the undrawn baseline of the model test: to-dos and research without a run.
TEST(LiveChatPanel, ABlockWithNothingToShowTakesNoSpaceUntilTheRunStarts)
{
    LivePanelFoldState state;
    // Owns the panel created below. It is declared after the fold state, so it and the panel are
    // destroyed while the state behind the binding still exists.
    QWidget transcript;
    DerozuLiveChatPanelInputs inputs;
    inputs.todos = {{QStringLiteral("1"), QStringLiteral("Later"), QStringLiteral("pending"), QStringLiteral("low")}};
    inputs.researchPreview = QStringLiteral("notes");
    auto* panel = new DerozuLiveChatPanel(inputs, state.binding(), &transcript);
    transcript.show();
    QApplication::processEvents();
    // The parent has been shown by now, so an invisible panel here means that it hid itself.
    EXPECT_FALSE(panel->isDrawn());
    EXPECT_FALSE(panel->isVisible());

    inputs.isRunning = true;
    // Visibility has to follow within the call itself, as no events are processed before the
    // check.
    panel->setInputs(inputs);
    EXPECT_TRUE(panel->isVisible());

    // Stopping the run takes the panel away again, since what remains is no more than before the
    // start.
    inputs.isRunning = false;
    panel->setInputs(inputs);
    EXPECT_FALSE(panel->isVisible());
}

// Fills nearly every input so that the saved picture shows a full card, then checks the colours at
// three points: the padding, the left edge and the strip outside.
TEST(LiveChatPanel, TheCardIsFilledAndOutlinedOverTheTranscript)
{
    LivePanelFoldState state;
    DerozuLiveChatPanelInputs inputs;
    AgentTraceEvent diagnosis;
    diagnosis.id = QUuid::createUuid();
    diagnosis.kind = AgentTraceEvent::Kind::diagnosis;
    diagnosis.title = QStringLiteral("The build fails because ContentView.swift uses a missing type");
    AgentTraceEvent grep = livePanelRead();
    grep.kind = AgentTraceEvent::Kind::grep;
    grep.title = QStringLiteral("TodoItem in Sources");
    AgentTraceEvent edit = livePanelRead();
    edit.kind = AgentTraceEvent::Kind::edit;
    edit.path = QStringLiteral("/p/Sources/ContentView.swift");
    edit.linesAdded = 12;
    edit.linesRemoved = 3;
    inputs.traceEvents = {diagnosis, livePanelRead(), grep, edit};
    inputs.exploredSummary = QStringLiteral("Explored 3 files, 2 searches");
    inputs.thoughtHeaderSeconds = 37;
    inputs.plannedNextStep = QStringLiteral("Build the app and run the tests");
    inputs.todos = {{QStringLiteral("1"), QStringLiteral("Add the model"), QStringLiteral("completed"),
                     QStringLiteral("high")},
                    {QStringLiteral("2"), QStringLiteral("Wire the list"), QStringLiteral("running"),
                     QStringLiteral("normal")}};
    inputs.researchPreview = QStringLiteral("Lists key their rows by id.");
    inputs.tasks = {livePanelTask(QStringLiteral("Build the to-do app"), DerozuTaskRunStatus::running, true)};
    inputs.isRunning = true;

    QWidget transcript;
    // Gives the area behind the card one known, opaque colour. The card's fill is translucent, so
    // the expected blend can't be computed without it.
    transcript.setAutoFillBackground(true);
    QPalette background = transcript.palette();
    background.setColor(QPalette::Window, StudioTheme::bg());
    transcript.setPalette(background);
    auto* column = new QVBoxLayout(&transcript);
    // The margin leaves a bare strip around the card, wide enough for the sample taken 6 to the
    // left of it.
    column->setContentsMargins(12, 12, 12, 12);
    auto* panel = new DerozuLiveChatPanel(inputs, state.binding(), &transcript);
    column->addWidget(panel);
    column->addStretch(1);
    transcript.resize(460, 640);
    transcript.show();
    // The layout must have placed the panel before its geometry is used to pick sample points.
    QApplication::processEvents();

    const QImage image = transcript.grab().toImage();
    // The picture is saved just when the variable names a folder; the colour checks below run
    // either way.
    if (const QString folder = qEnvironmentVariable("DUZIVE_VIEW_SNAPSHOTS"); !folder.isEmpty())
        image.save(folder + QStringLiteral("/live-run-block.png"));

    // A grab has device pixels while widget geometry is in logical ones. At a ratio of 2, logical
    // x 18 is read at image x 36.
    const qreal ratio = image.devicePixelRatio();
    auto pixel = [&](int x, int y) { return image.pixelColor(qRound(x * ratio), qRound(y * ratio)); };
    const QRect card = panel->geometry();
    // Inside the padding: the panel colour at 0.55 over the transcript's background.
    const QColor fill = pixel(card.left() + 6, card.center().y());
    const QColor panelColour = StudioTheme::panel();
    const QColor ground = StudioTheme::bg();
    // Blends one channel given as 0 to 1 and scales it to 0 to 255. Full over nothing gives 0.55 *
    // 255 = 140.25, so 140. The tolerance of 2 below leaves room for rounding while painting.
    auto mix = [](qreal over, qreal under) { return qRound((over * 0.55 + under * 0.45) * 255); };
    EXPECT_NEAR(fill.red(), mix(panelColour.redF(), ground.redF()), 2);
    EXPECT_NEAR(fill.blue(), mix(panelColour.blueF(), ground.blueF()), 2);
    // The outline is purple-tinted: redder and bluer than the fill beside it.
    const QColor outline = pixel(card.left(), card.center().y());
    // Compared with the fill and not with a fixed colour, so the check holds for any theme whose
    // outline is tinted this way.
    EXPECT_GT(outline.red(), fill.red());
    EXPECT_GT(outline.blue(), fill.blue());
    // Outside the card: the transcript itself.
    EXPECT_EQ(pixel(card.left() - 6, card.center().y()).rgb(), ground.rgb());
}
