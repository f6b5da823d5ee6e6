#include "views/common/LogTailView.h"

#include <QApplication>
#include <QTextDocument>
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
        EXPECT_EQ(view.document()->toPlainText(), log);
        EXPECT_EQ(view.fullResets() == resets, step.keepsLayout);

        LogTailView fresh;
        fresh.resize(420, 200);
        fresh.show();
        fresh.showLog(log);
        EXPECT_EQ(view.sizeHint().height(), fresh.sizeHint().height());
    }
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
