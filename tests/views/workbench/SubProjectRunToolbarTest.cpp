/*
 * Checks that the run toolbar's look follows from one display(context, state) call: which buttons
 * are enabled or hidden, their labels, the project name and the status line. One toolbar is fed a
 * table of contexts and states, and each control is compared with a rule worked out beside it.
 * Further tests cover the menu items, the shortening of long texts and scrolling by wheel. The
 * actions behind the buttons get empty services and a resolver that finds no project, since no
 * button is pressed here.
 */
#include "views/workbench/SubProjectRunToolbar.h"

#include "support/EventLoopWait.h"
#include "support/TestHome.h"

#include "views/workbench/SubProjectToolbarActions.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Writes a separator as "-", so one list comparison checks the grouping as well as the order.
QStringList actionTitles(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

class SubProjectRunToolbarTest : public TestHomeFixture {
protected:
    // Declared before the toolbar, which is built from it, and so also destroyed after it.
    SubProjectToolbarActions actions{{}, [] { return resolveNothing(); }};
    SubProjectRunToolbar toolbar{actions};

    static QCoro::Task<SubProjectContext> resolveNothing() { co_return SubProjectContext(); }
};

TEST_F(SubProjectRunToolbarTest, StateTableDecidesLabelsEnabledControlsAndStatus)
{
    using Kind = SubProjectRunState::Kind;
    struct Controls {
        bool build, run, stop, distribution;
        bool setupShown, setupEnabled, portShown;
    };
    const QList<SubProjectRunState> states{SubProjectRunState::idle(), SubProjectRunState::building(),
                                           SubProjectRunState::running(),
                                           SubProjectRunState::failed("Windows build failed")};
    for (const bool hasProject : {false, true}) {
        for (const bool windows : {false, true}) {
            // Windows without a project is skipped as a combination. That leaves three contexts
            // with four states each, twelve rounds in all.
            if (!hasProject && windows)
                continue;
            for (const SubProjectRunState& state : states) {
                SubProjectContext context;
                if (hasProject)
                    context.activeProjectPath = "/work/Projects/Shop/App";
                context.isWindowsProject = windows;
                const bool building = state.kind() == Kind::building;
                // For a Windows project that is building, this gives build, run and stop off,
                // distribution on, setup shown but disabled, and port hidden.
                const Controls want{hasProject && !building, hasProject && !building, state.kind() == Kind::running,
                                    hasProject, windows, windows && !building, hasProject && !windows};
                SCOPED_TRACE(QStringLiteral("project %1, windows %2, state %3")
                                 .arg(hasProject).arg(windows).arg(int(state.kind())).toStdString());
                // The same toolbar goes through all the rounds, so display() must also undo what
                // the round before had shown, such as a failure text.
                toolbar.display(context, state);

                EXPECT_EQ(toolbar.buildButton()->isEnabled(), want.build);
                EXPECT_EQ(toolbar.runButton()->isEnabled(), want.run);
                EXPECT_EQ(toolbar.stopButton()->isEnabled(), want.stop);
                EXPECT_EQ(toolbar.distributionButton()->isEnabled(), want.distribution);
                // isHidden() is asked and not isVisible(), because the toolbar itself is not on
                // screen in this test and isVisible() would be false for its children whatever
                // they were told.
                EXPECT_EQ(!toolbar.setupButton()->isHidden(), want.setupShown);
                if (want.setupShown) {
                    EXPECT_EQ(toolbar.setupButton()->isEnabled(), want.setupEnabled);
                }
                EXPECT_EQ(!toolbar.portButton()->isHidden(), want.portShown);
                EXPECT_TRUE(toolbar.portButton()->isEnabled());

                EXPECT_EQ(toolbar.buildButton()->text(), windows ? "Build Win" : "Build");
                EXPECT_EQ(toolbar.runButton()->text(), windows ? "Run Win" : "Run");
                EXPECT_EQ(toolbar.stopButton()->text(), windows ? "Stop Win" : "Stop");
                EXPECT_EQ(!toolbar.nameLabel()->isHidden(), hasProject);
                if (hasProject) {
                    // The name is the last part of the path, /work/Projects/Shop/App.
                    EXPECT_EQ(toolbar.nameLabel()->text(), "App");
                }

                EXPECT_EQ(!toolbar.buildingStatus()->isHidden(), building);
                EXPECT_EQ(!toolbar.runningStatus()->isHidden(), state.kind() == Kind::running);
                EXPECT_EQ(!toolbar.failedStatus()->isHidden(), state.kind() == Kind::failed);
            }
        }
    }
}

TEST_F(SubProjectRunToolbarTest, MenusOfferTheirItemsInOrderAndLongTextsAreCut)
{
    EXPECT_EQ(actionTitles(toolbar.distributionMenu()),
              (QStringList{"Archive iOS", "Archive macOS", "-", "Validate Archive (iOS)", "Validate Archive (macOS)",
                           "-", "Upload TestFlight (iOS)", "Upload TestFlight (macOS)"}));
    EXPECT_EQ(actionTitles(toolbar.setupMenu()), (QStringList{"Build + package", "Package existing stage/publish"}));

    SubProjectContext context;
    // 80 + 8 + 80 = 168 characters, far too wide for the label. The cut must fall in the middle,
    // so both the n's at the start and the m's at the end remain.
    context.activeProjectPath = "/p/" + QString(80, u'n') + "-middle-" + QString(80, u'm');
    toolbar.display(context, SubProjectRunState::failed("No .app found after build, and a much longer reason"));
    EXPECT_TRUE(toolbar.nameLabel()->text().contains(QStringLiteral("…")));
    EXPECT_TRUE(toolbar.nameLabel()->text().startsWith("nnn"));
    EXPECT_TRUE(toolbar.nameLabel()->text().endsWith("mmm"));
    EXPECT_LE(toolbar.nameLabel()->maximumWidth(), 100);
    EXPECT_TRUE(toolbar.failedStatus()->text().startsWith("No .app"));
    // The failure text is cut at its end instead, and the tooltip keeps the whole reason.
    EXPECT_TRUE(toolbar.failedStatus()->text().endsWith(QStringLiteral("…")));
    EXPECT_EQ(toolbar.failedStatus()->toolTip(), "No .app found after build, and a much longer reason");
}

TEST_F(SubProjectRunToolbarTest, AWheelScrollsTheButtonsSidewaysInANarrowStrip)
{
    SubProjectContext context;
    context.activeProjectPath = "/p/App";
    toolbar.display(context, SubProjectRunState::idle());
    toolbar.resize(150, 40);
    toolbar.show();
    QScrollBar* bar = toolbar.buttonScroll()->horizontalScrollBar();
    // The scroll range exists only after the strip has been laid out. Sent earlier, the wheel
    // event would have nothing to scroll.
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 0; }));
    QWidget* viewport = toolbar.buttonScroll()->viewport();
    // One notch downwards with no sideways part, so the bar can move only if the strip turns
    // vertical turning into horizontal scrolling.
    QWheelEvent down(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers before it returns, so the value can be read on the next line.
    QCoreApplication::sendEvent(viewport, &down);
    EXPECT_GT(bar->value(), 0);
}

} // namespace
