#include "views/common/LogTailView.h"

#include "support/EventLoopWait.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString numberedLines(int first, int count)
{
    QString text;
    for (int line = first; line < first + count; ++line)
        text += QStringLiteral("line %1 of a long build log, as tools print them\n").arg(line);
    return text;
}

// The earlier lines of a long log are put back a part per frame while the view is shown.
bool waitForWholeLog(const LogTailView& view)
{
    // A pass a frame: a long log under the sanitizers on a busy machine takes well over
    // the usual ten seconds to come back whole, and waiting longer costs a passing run
    // nothing.
    return processEventsUntil([&view] { return view.showsWholeLog(); }, std::chrono::seconds(60));
}

// A log kept to its newest part, as the engine keeps the terminal's: each step grows it
// at its end and may cut its front. Whatever the step, the view shows the log exactly
// and is as tall as a view that was given that log at once.
TEST(LogTailViewTest, FollowsALogCutAtItsFrontAndGrownAtItsEnd)
{
    const QString base64Line = QString(76, u'A') + QLatin1Char('\n');
    struct Step {
        const char* name;
        std::function<QString(const QString&)> next;
        bool keepsLayout;
    };
    const Step steps[] = {
        {"the first log", [](const QString&) { return numberedLines(0, 400); }, false},
        {"grown at its end", [](const QString& log) { return log + numberedLines(400, 50); }, true},
        {"cut at its front and grown",
         [](const QString& log) { return log.sliced(log.indexOf(u'\n', 5000) + 1) + numberedLines(450, 80); }, true},
        {"cut inside a line", [](const QString& log) { return log.sliced(123) + numberedLines(530, 3); }, true},
        {"cut without growing", [](const QString& log) { return log.sliced(4000); }, true},
        {"a log of identical lines", [&](const QString&) { return base64Line.repeated(300); }, false},
        {"identical lines cut and grown", [&](const QString& log) { return log.sliced(77 * 120 + 5) + base64Line.repeated(90); },
         true},
        {"another log altogether", [](const QString&) { return numberedLines(9000, 300); }, false},
        {"a cut that leaves too little to find", [](const QString& log) { return log.right(100) + numberedLines(1, 2); },
         false},
    };
    LogTailView view;
    view.setFollowsCutFront(true);
    view.resize(420, 200);
    view.show();
    QString log;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        log = step.next(log);
        const int resets = view.fullResets();
        view.showLog(log);
        EXPECT_EQ(view.shownLog(), log);
        EXPECT_EQ(view.fullResets() == resets, step.keepsLayout);
        ASSERT_TRUE(waitForWholeLog(view));
        EXPECT_EQ(view.document()->toPlainText(), log);

        LogTailView fresh;
        fresh.resize(420, 200);
        fresh.show();
        fresh.showLog(log);
        ASSERT_TRUE(waitForWholeLog(fresh));
        EXPECT_EQ(view.sizeHint().height(), fresh.sizeHint().height());
    }
}

// A command printing megabytes: the view never takes more than a pass's worth of text at
// once. It shows the newest lines first, and puts the earlier ones back above them while
// it is shown, until it holds the whole log in order, however the log moved meanwhile.
TEST(LogTailViewTest, AFloodShowsItsNewestLinesFirstAndTheWholeLogOnceItSettles)
{
    struct Case {
        const char* name;
        bool followsCutFront;
        // The logs given one after the other, the last one the log that stays.
        std::function<QList<QString>()> logs;
    };
    const Case cases[] = {
        {"one long log", false, [] { return QList<QString>{numberedLines(0, 1500)}; }},
        {"grown by a flood", true, [] { return QList<QString>{numberedLines(0, 100), numberedLines(0, 1500)}; }},
        {"flooded again before the earlier lines are back", true,
         [] { return QList<QString>{numberedLines(0, 1500), numberedLines(0, 3000)}; }},
        {"cut at its front while the earlier lines come back", true,
         [] {
             const QString log = numberedLines(0, 1500);
             return QList<QString>{log, log.sliced(log.indexOf(QStringLiteral("line 1200 "))) + numberedLines(1500, 20)};
         }},
        {"a flood without line ends", false, [] { return QList<QString>{QString(40'000, u'A')}; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LogTailView view;
        view.setFollowsCutFront(test.followsCutFront);
        view.resize(420, 200);
        view.show();
        const QList<QString> logs = test.logs();
        for (const QString& log : logs) {
            const qsizetype before = view.document()->characterCount() - 1;
            view.showLog(log);
            EXPECT_EQ(view.shownLog(), log);
            const QString shown = view.document()->toPlainText();
            EXPECT_LE(shown.size(), before + LogTailView::passCharacters);
            EXPECT_TRUE(log.endsWith(shown));
            // The newest lines begin at a line start.
            const qsizetype from = log.size() - shown.size();
            EXPECT_TRUE(from == 0 || log.at(from - 1) == u'\n' || !log.contains(u'\n'));
            EXPECT_EQ(view.shownFrom(), from);
        }
        ASSERT_TRUE(waitForWholeLog(view));
        EXPECT_EQ(view.document()->toPlainText(), logs.last());

        LogTailView fresh;
        fresh.resize(420, 200);
        fresh.show();
        fresh.showLog(logs.last());
        ASSERT_TRUE(waitForWholeLog(fresh));
        EXPECT_EQ(view.sizeHint().height(), fresh.sizeHint().height());
    }
}

// Like the engine's terminal log: pieces of every size, the log kept to its newest part.
// However the pieces came, the view ends with the log's lines in the log's order.
TEST(LogTailViewTest, ManyUpdatesOfACappedLogEndWithTheLogAsItIs)
{
    constexpr qsizetype cap = 60'000;
    constexpr qsizetype keep = 30'000;
    LogTailView view;
    view.setFollowsCutFront(true);
    view.resize(420, 200);
    view.show();
    QString log;
    int line = 0;
    for (int update = 0; update < 120; ++update) {
        // Mostly a few lines, now and then a flood.
        const int lines = update % 17 == 5 ? 900 : 1 + update % 7;
        log += numberedLines(line, lines);
        line += lines;
        if (log.size() > cap)
            log = log.sliced(log.indexOf(u'\n', log.size() - keep) + 1);
        view.showLog(log);
        if (update % 10 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitForWholeLog(view));
    EXPECT_EQ(view.document()->toPlainText(), log);
}

// A hidden view lays out only the newest lines, and the rest once it is shown.
TEST(LogTailViewTest, AHiddenViewPutsTheEarlierLinesBackWhenShown)
{
    LogTailView view;
    view.resize(420, 200);
    const QString log = numberedLines(0, 1000);
    view.showLog(log);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_FALSE(view.showsWholeLog());

    view.show();
    ASSERT_TRUE(waitForWholeLog(view));
    EXPECT_EQ(view.document()->toPlainText(), log);
}

// The earlier lines come back above what the user reads in the area around: that line
// stays where it was.
TEST(LogTailViewTest, LinesPutBackAboveKeepWhatTheUserReadsInPlace)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* view = new LogTailView(content);
    column->addWidget(view);
    column->addStretch(1);
    area.setWidget(content);
    area.resize(440, 300);
    area.show();

    view->showLog(numberedLines(0, 1500));
    // Let the newest lines be laid out in the area, then read somewhere in their middle.
    processEventsUntil([&] { return area.verticalScrollBar()->maximum() > 1000; });
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const auto lineAtTop = [&] {
        const QPoint top = view->mapFrom(area.viewport(), QPoint(10, 0));
        return view->cursorForPosition(top).block().text();
    };
    const QString reading = lineAtTop();
    ASSERT_FALSE(reading.isEmpty());

    ASSERT_TRUE(waitForWholeLog(*view));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_EQ(lineAtTop().toStdString(), reading.toStdString());
}

TEST(LogTailViewTest, CutFrontFindsWhereTheLogBegins)
{
    const QString shown = numberedLines(0, 100);
    const qsizetype at = shown.indexOf(QStringLiteral("line 40 "));
    EXPECT_EQ(LogTailView::cutFront(shown, shown.sliced(at) + QStringLiteral("more")), at);
    EXPECT_EQ(LogTailView::cutFront(shown, numberedLines(200, 100)), -1);
    // The log must hold all that is left of the text shown.
    EXPECT_EQ(LogTailView::cutFront(shown, shown.sliced(at, 1000)), -1);
}

} // namespace
