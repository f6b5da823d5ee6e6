#include "views/workspace/TerminalMainView.h"

#include "app/EngineViewParts.h"
#include "support/EventLoopWait.h"
#include "support/StudioStoresFixture.h"

#include "platform/ProcessTable.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/terminal/ShellSession.h"
#include "services/terminal/TerminalShellHost.h"
#include "views/agent/LiveAgentActivityView.h"
#include "views/common/FollowingTextView.h"
#include "views/workspace/CenterWorkspaceColumn.h"

#include <QApplication>
#include <QDir>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class TerminalMainViewTest : public StudioStoresFixture {
protected:
    TerminalMainView& showView()
    {
        // The parts the centre column hands the panel, as the application draws them.
        const AgentViewParts agent = EngineViewParts::of(engine);
        view = std::make_unique<TerminalMainView>(
            TerminalMainView::Parts{agent.live, agent.runs, agent.chatPanel, agent.tasks, agent.todoQueue, agent.clearTerminalLog}, host);
        view->resize(900, 700);
        view->show();
        return *view;
    }

    TerminalShellHost host;
    std::unique_ptr<TerminalMainView> view;
};

TEST_F(TerminalMainViewTest, TheModeButtonSwitchesBetweenLiveActivityAndTheClassicLogAndIsStored)
{
    TerminalMainView& panel = showView();
    EXPECT_FALSE(TerminalMainView::liveActivityTerminal.stored().has_value());
    EXPECT_EQ(panel.modeButton()->text(), "Live Activity");
    EXPECT_EQ(panel.modeButton()->accessibleDescription(), "waveform.path.ecg");
    EXPECT_NE(qobject_cast<LiveAgentActivityView*>(panel.agentOutput()), nullptr);

    panel.modeButton()->click();
    EXPECT_EQ(TerminalMainView::liveActivityTerminal.stored(), false);
    EXPECT_EQ(panel.modeButton()->text(), "Classic log");
    EXPECT_EQ(panel.modeButton()->accessibleDescription(), "terminal");
    ASSERT_NE(panel.classicLog(), nullptr);
    EXPECT_EQ(panel.classicLog()->shownText(), TerminalMainView::classicPlaceholder());

    // A panel built later opens in the stored mode.
    view.reset();
    EXPECT_EQ(showView().modeButton()->text(), "Classic log");
}

TEST_F(TerminalMainViewTest, TheClassicLogFollowsTheEngineAndClearAndCopyAct)
{
    TerminalMainView::liveActivityTerminal.set(false);
    TerminalMainView& panel = showView();
    ASSERT_NE(panel.classicLog(), nullptr);

    // The spinner shows exactly while the engine runs.
    EXPECT_FALSE(panel.classicSpinner()->isVisibleTo(&panel));
    engine.runStatusLine().setRunning(true);
    EXPECT_TRUE(panel.classicSpinner()->isVisibleTo(&panel));
    engine.runStatusLine().setRunning(false);
    EXPECT_FALSE(panel.classicSpinner()->isVisibleTo(&panel));

    // The first line replaces the placeholder; later lines are appended to it.
    engine.activity().appendTerminalOutput(QStringLiteral("$ make\n"));
    engine.activity().appendTerminalOutput(QStringLiteral("built\n"));
    EXPECT_EQ(panel.classicLog()->shownText(), "$ make\nbuilt\n");
    EXPECT_EQ(panel.classicLog()->fullResets(), 1);

    // Both Copy buttons copy the same transcript, with the terminal log.
    for (QAbstractButton* copy : {panel.copyButton(), panel.classicCopyButton()}) {
        QApplication::clipboard()->clear();
        copy->click();
        EXPECT_TRUE(QApplication::clipboard()->text().endsWith("--- terminal ---\n$ make\nbuilt\n"))
            << QApplication::clipboard()->text().toStdString();
    }

    panel.clearButton()->click();
    EXPECT_TRUE(engine.live().terminalLog().isEmpty());
    EXPECT_EQ(panel.classicLog()->shownText(), TerminalMainView::classicPlaceholder());
}

TEST_F(TerminalMainViewTest, TheShellRunsOnceShownAndThePaneSendsTrimmedCommands)
{
    TerminalMainView& panel = showView();
    // Running at once, its pane open under the agent's output with a few lines in view.
    ASSERT_TRUE(processEventsUntil([&] { return panel.shell().pid() > 0; }));
    EXPECT_TRUE(panel.shellPane()->isVisible());
    EXPECT_FALSE(panel.shellOpener()->isVisible());
    EXPECT_GE(panel.shellOutput()->height(), 3 * panel.shellOutput()->fontMetrics().lineSpacing());

    // Folded, it opens again from the opener.
    panel.setShellPaneOpen(false);
    EXPECT_FALSE(panel.shellPane()->isVisible());
    panel.shellOpener()->click();
    EXPECT_TRUE(panel.shellPane()->isVisible());
    EXPECT_FALSE(panel.shellOpener()->isVisible());
    EXPECT_TRUE(panel.shellOutput()->shownText().startsWith("DUZIVE terminal — "));
    EXPECT_LE(panel.shellOutput()->maximumHeight(), TerminalMainView::kShellOutputMaxHeight);

    // Blanks are not sent and stay in the field.
    panel.commandField()->setText(QStringLiteral("   "));
    panel.runButton()->click();
    EXPECT_EQ(panel.commandField()->text(), "   ");
    EXPECT_FALSE(panel.shell().output().contains("$ "));

    // Return and Run do the same: the trimmed command goes, the field empties.
    panel.commandField()->setText(QStringLiteral("  echo via-run  "));
    panel.runButton()->click();
    EXPECT_TRUE(panel.commandField()->text().isEmpty());
    // The echo, then the shell's answer.
    ASSERT_TRUE(processEventsUntil([&] { return panel.shellOutput()->shownText().count("via-run\n") == 2; }));
    panel.commandField()->setText(QStringLiteral("echo via-return"));
    QTest::keyClick(panel.commandField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return panel.shellOutput()->shownText().contains("via-return\n"); }));
    EXPECT_TRUE(panel.shellOutput()->shownText().contains("$ echo via-run\nvia-run\n"));

    // Closing the pane leaves the shell running.
    const qint64 pid = panel.shell().pid();
    panel.setShellPaneOpen(false);
    EXPECT_EQ(panel.shell().pid(), pid);
    EXPECT_TRUE(ProcessTable::isRunning(pid));
}

TEST_F(TerminalMainViewTest, LeavingTheTerminalViewAndComingBackKeepsItsShellAndOutput)
{
    CenterWorkspaceColumn column(workspace, EngineViewParts::of(engine), prefs);
    column.resize(900, 700);
    column.show();
    workspace.setMainPanel(MainPanel::terminal);
    auto* panel = qobject_cast<TerminalMainView*>(column.currentPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return panel->shell().pid() > 0; }));
    // The shell's pane is in view in the column, not below a scroll.
    EXPECT_TRUE(panel->shellPane()->isVisible());
    EXPECT_LE(panel->shellPane()->mapTo(&column, QPoint(0, panel->shellPane()->height())).y(), column.height());
    panel->commandField()->setText(QStringLiteral("echo first"));
    panel->runButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return panel->shellOutput()->shownText().count("first\n") == 2; }));
    const qint64 first = panel->shell().pid();
    panel->setShellPaneOpen(false);

    // Away and back, through panels the column deletes as it leaves them.
    for (MainPanel away : {MainPanel::canvas, MainPanel::vault, MainPanel::editor}) {
        workspace.setMainPanel(away);
        ASSERT_NE(column.currentPanel(), nullptr);
        workspace.setMainPanel(MainPanel::terminal);
        auto* back = qobject_cast<TerminalMainView*>(column.currentPanel());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->shell().pid(), first);
        EXPECT_TRUE(ProcessTable::isRunning(first));
        EXPECT_TRUE(back->shellOutput()->shownText().contains("$ echo first\nfirst\n"));
        EXPECT_FALSE(back->shellPaneOpen());
        panel = back;
    }
    // What the shell prints while another panel shows is there on the way back.
    workspace.setMainPanel(MainPanel::canvas);
    column.terminalShell().session().send(QStringLiteral("echo meanwhile"));
    ASSERT_TRUE(processEventsUntil([&] { return column.terminalShell().session().output().count("meanwhile\n") == 2; }));
    workspace.setMainPanel(MainPanel::terminal);
    auto* back = qobject_cast<TerminalMainView*>(column.currentPanel());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->shellOutput()->shownText().contains("$ echo meanwhile\nmeanwhile\n"));

    // New Terminal: a fresh shell in the open folder, the earlier output kept above it.
    const QString asked = testHome.path(QStringLiteral("Project"));
    ASSERT_TRUE(QDir().mkpath(asked));
    workspace.openFolder(QUrl::fromLocalFile(asked), false, false);
    ASSERT_TRUE(workspace.rootURL().has_value());
    // The folder the workspace shows (a folder outside the write boundary is not).
    const QString folder = QDir(workspace.rootURL()->toLocalFile()).canonicalPath();
    workspace.requestNewTerminal();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    auto* fresh = qobject_cast<TerminalMainView*>(column.currentPanel());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->shellPaneOpen());
    ASSERT_TRUE(processEventsUntil([&] { return fresh->shell().pid() > 0 && fresh->shell().pid() != first; }));
    EXPECT_TRUE(processEventsUntil([&] { return !ProcessTable::isRunning(first); }));
    fresh->shell().send(QStringLiteral("pwd"));
    ASSERT_TRUE(processEventsUntil([&] { return fresh->shellOutput()->shownText().contains(folder + "\n"); }));
    const QString shown = fresh->shellOutput()->shownText();
    EXPECT_EQ(shown.count("DUZIVE terminal — "), 2);
    EXPECT_LT(shown.indexOf("first\n"), shown.lastIndexOf("DUZIVE terminal — "));
}

} // namespace
