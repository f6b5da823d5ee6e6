/*
 * Checks that the sidebar's rows, its icon bar and its detail widget all follow the one panel the
 * workspace has selected. A test builds the view with showView(), then either changes the
 * workspace or clicks a widget, and reads the result from the other side. Further tests cover the
 * notice under the title, the git totals, the stored width and flags, and where a new chat starts.
 * Pending events are processed before checks that rely on layout or visibility.
 */
#include "views/workspace/DerozuSidebarView.h"

#include "services/account/DuziveServerProfile.h"
#include "services/account/DuziveServerStore.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/tools/LoginShell.h"
#include "theme/StudioTheme.h"
#include "views/cloud/CloudProjectsView.h"
#include "views/common/LineClampedLabel.h"
#include "views/workspace/BrowserSidebarDetail.h"
#include "views/workspace/ChangesSidebarDetail.h"
#include "views/workspace/DerozuSidebarIconBar.h"
#include "views/workspace/FilesSidebarDetail.h"
#include "views/workspace/ProjectsSidebarDetail.h"
#include "views/workspace/RepositoriesSidebarDetail.h"
#include "views/workspace/SidebarPanelRow.h"
#include "views/workspace/TerminalSidebarHint.h"
#include "SidebarFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Owns the view under test. As a member of the derived class it is destroyed before the base
// fixture's own members.
class DerozuSidebarViewTest : public SidebarFixture {
protected:
    std::unique_ptr<DerozuSidebarView> view;

    // Builds a fresh view and drops the previous one, so a reference from an earlier call must not
    // be used after a later one. Events run once so that the size and visibility have taken effect
    // on return.
    DerozuSidebarView& showView(int width = 300, int height = 760)
    {
        view = std::make_unique<DerozuSidebarView>(workspace, engine.live(), engine.sessions(), prefs);
        view->resize(width, height);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }
};

TEST_F(DerozuSidebarViewTest, RowsAndIconBarAgreeOnOneHighlightAndTheDetailFollows)
{
    // The Cloud panel lists the account's projects when shown: nothing answers here.
    DuziveServerBases::lanServer.set("http://127.0.0.1:9");
    DuziveServerBases::cloud.set("http://127.0.0.1:9");
    // Both built-in servers are set up before the view exists, so their addresses are already the
    // local ones when the Cloud panel is reached in the loop.
    DuziveServerStore::shared().setServers({DuziveServerProfile::builtInCloud(), DuziveServerProfile::builtInLan()});
    DerozuSidebarView& sidebar = showView();
    for (SidebarPanel panel : allSidebarPanels()) {
        workspace.selectPanel(panel);
        QCoreApplication::processEvents();
        // Counts the lit rows over all panels, so a highlight left behind on the previously chosen
        // row makes the total 2 and fails.
        int highlighted = 0;
        for (SidebarPanel other : allSidebarPanels()) {
            ASSERT_NE(sidebar.panelRow(other), nullptr);
            EXPECT_TRUE(sidebar.panelRow(other)->isVisible()) << toRaw(other).toStdString();
            highlighted += sidebar.panelRow(other)->isSelected() ? 1 : 0;
        }
        EXPECT_EQ(highlighted, 1);
        // The count alone would also pass with the wrong row lit, so the chosen row is checked by
        // itself.
        EXPECT_TRUE(sidebar.panelRow(panel)->isSelected());
        // The bar lacks cloud, projects, media and games: then none of its buttons is lit.
        for (const DerozuSidebarIconBar::PanelButton& button : DerozuSidebarIconBar::panelButtons())
            EXPECT_EQ(sidebar.iconBar()->panelButton(button.panel)->property("selected").toBool(), button.panel == panel)
                << toRaw(panel).toStdString() << " / " << button.help.toStdString();

        QWidget* detail = sidebar.detail();
        // qobject_cast gives null for any other class, so each case proves which detail widget was
        // built for the panel.
        switch (panel) {
        case SidebarPanel::chats:
            EXPECT_NE(qobject_cast<RepositoriesSidebarDetail*>(detail), nullptr);
            break;
        case SidebarPanel::projects:
            EXPECT_NE(qobject_cast<ProjectsSidebarDetail*>(detail), nullptr);
            break;
        case SidebarPanel::files:
            EXPECT_NE(qobject_cast<FilesSidebarDetail*>(detail), nullptr);
            break;
        case SidebarPanel::browser:
            EXPECT_NE(qobject_cast<BrowserSidebarDetail*>(detail), nullptr);
            break;
        case SidebarPanel::terminal:
            EXPECT_NE(qobject_cast<TerminalSidebarHint*>(detail), nullptr);
            break;
        case SidebarPanel::changes:
            EXPECT_NE(qobject_cast<ChangesSidebarDetail*>(detail), nullptr);
            break;
        case SidebarPanel::cloud:
            EXPECT_NE(qobject_cast<CloudProjectsView*>(detail), nullptr);
            break;
        // Panels without a case of their own show a placeholder: a single label whose text starts
        // with the panel's title. A new panel with a real detail needs its own case above, or it
        // fails here.
        default: {
            const QList<QLabel*> labels = detail->findChildren<QLabel*>();
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels.first()->text(), title(panel) + " is not available in this build yet.");
        }
        }
    }
}

TEST_F(DerozuSidebarViewTest, ClickingRowsAndButtonsSelectsThroughTheWorkspace)
{
    DerozuSidebarView& sidebar = showView();
    // The canvas is set first to show that choosing projects changes the sidebar alone, while
    // browser and terminal below also switch the main area.
    workspace.setMainPanel(MainPanel::canvas);
    sidebar.panelRow(SidebarPanel::projects)->click();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::projects);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas); // the canvas stays
    sidebar.iconBar()->panelButton(SidebarPanel::browser)->click();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::browser);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::browser);
    sidebar.panelRow(SidebarPanel::terminal)->click();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    // Changes lives in the sidebar: the terminal the user works in stays in the centre.
    sidebar.iconBar()->panelButton(SidebarPanel::changes)->click();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::changes);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    // Returns to the terminal panel, so that the click further down lands on a panel that is
    // already chosen.
    sidebar.panelRow(SidebarPanel::terminal)->click();

    // Choosing the chosen panel keeps its detail and the detail's state.
    QWidget* before = sidebar.detail();
    sidebar.panelRow(SidebarPanel::terminal)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar.detail(), before);
}

// Held, the sidebar shows only the panel the workspace has on release: a detail that
// is chosen and left again meanwhile is never built, and one chosen stays.
TEST_F(DerozuSidebarViewTest, HeldPanelChangesShowOnlyThePanelOnRelease)
{
    DerozuSidebarView& sidebar = showView();
    // The panel shown at the start is the yardstick for the pointer comparisons: the same pointer
    // means the detail was not replaced.
    QWidget* chats = sidebar.detail();

    sidebar.holdPanelChanges(true);
    // The workspace changes at once, and just the sidebar lags behind. The chats row therefore
    // stays lit although the workspace is already on files.
    workspace.selectPanel(SidebarPanel::files);
    EXPECT_EQ(sidebar.detail(), chats) << "nothing changes while held";
    EXPECT_TRUE(sidebar.panelRow(SidebarPanel::chats)->isSelected());
    // The workspace is back where it was when the hold began, so the release has nothing to
    // change.
    workspace.selectPanel(SidebarPanel::chats);
    sidebar.holdPanelChanges(false);
    EXPECT_EQ(sidebar.detail(), chats);
    EXPECT_TRUE(sidebar.panelRow(SidebarPanel::chats)->isSelected());
    EXPECT_FALSE(sidebar.iconBar()->panelButton(SidebarPanel::files)->property("selected").toBool());

    // This time the hold ends on a different panel, so the release has to bring the detail, the
    // rows and the icon bar up to date together.
    sidebar.holdPanelChanges(true);
    workspace.selectPanel(SidebarPanel::files);
    sidebar.holdPanelChanges(false);
    EXPECT_NE(qobject_cast<FilesSidebarDetail*>(sidebar.detail()), nullptr);
    EXPECT_TRUE(sidebar.panelRow(SidebarPanel::files)->isSelected());
    EXPECT_FALSE(sidebar.panelRow(SidebarPanel::chats)->isSelected());
    EXPECT_TRUE(sidebar.iconBar()->panelButton(SidebarPanel::files)->property("selected").toBool());

    // Released, each change shows at once again.
    workspace.selectPanel(SidebarPanel::terminal);
    EXPECT_NE(qobject_cast<TerminalSidebarHint*>(sidebar.detail()), nullptr);
}

TEST_F(DerozuSidebarViewTest, ChangesRowShowsOnlyTheNonZeroTotals)
{
    // The order matters because one view serves all cases: {0, 3} has to hide the "+12" shown
    // before it, and {0, 0} has to hide the "-3".
    const struct {
        int additions, deletions;
        const char* plus;
        const char* minus;
    } cases[] = {{12, 0, "+12", ""}, {0, 3, "", "-3"}, {0, 0, "", ""}, {5, 7, "+5", "-7"}};
    DerozuSidebarView& sidebar = showView();
    for (const auto& c : cases) {
        workspace.setGitTotals(c.additions, c.deletions);
        QCoreApplication::processEvents();
        SidebarPanelRow* changes = sidebar.panelRow(SidebarPanel::changes);
        // A hidden label is read as empty text whatever it still holds, so "" in the table means
        // that the label is not visible.
        EXPECT_EQ(changes->additionsLabel()->isVisible() ? changes->additionsLabel()->text() : QString(), c.plus);
        EXPECT_EQ(changes->deletionsLabel()->isVisible() ? changes->deletionsLabel()->text() : QString(), c.minus);
        // The totals belong to the changes row, so no other row may show either label.
        for (SidebarPanel other : allSidebarPanels()) {
            if (other == SidebarPanel::changes)
                continue;
            EXPECT_FALSE(sidebar.panelRow(other)->additionsLabel()->isVisible());
            EXPECT_FALSE(sidebar.panelRow(other)->deletionsLabel()->isVisible());
        }
    }
}

TEST_F(DerozuSidebarViewTest, LongTitleStaysOnOneElidedLine)
{
    DerozuSidebarView& sidebar = showView(240);
    // 120 wide letters cannot fit into the 200 pixels asked for below, so the title has to be
    // shortened.
    const QString longName(120, QLatin1Char('W'));
    sidebar.titleLabel()->setText("On " + longName);
    const QStringList lines = sidebar.titleLabel()->displayedLines(200);
    ASSERT_EQ(lines.size(), 1);
    // The last character is the ellipsis, so the text is cut at its end and the beginning stays
    // readable.
    EXPECT_TRUE(lines.first().endsWith(QChar(0x2026))) << lines.first().toStdString();
}

// Choosing a folder outside the Projects folder shows the Projects folder instead; the
// sidebar says why under the title, whatever panel is open, until dismissed.
TEST_F(DerozuSidebarViewTest, AFolderOutsideTheProjectsFolderIsExplainedUnderTheTitle)
{
    DerozuSidebarView& sidebar = showView();
    EXPECT_FALSE(sidebar.folderNotice()->isVisible());

    // Lies in the test home but not under the Projects folder, which is what brings up the notice.
    const QString demo = testHome.path(QStringLiteral("code/demo"));
    QDir().mkpath(demo);
    workspace.openFolder(QUrl::fromLocalFile(demo), false, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar.titleLabel()->text(), QStringLiteral("DUZIVE Projects"));
    EXPECT_TRUE(sidebar.folderNotice()->isVisible());
    // The notice names the folder by its last path component, demo, while the Projects folder
    // appears with its full path.
    EXPECT_EQ(sidebar.folderNoticeText(),
              QStringLiteral("“demo” was not opened: agents work only inside the Projects folder (%1), so that folder "
                             "is shown instead. To work on demo here, copy or move its folder into the Projects "
                             "folder, then open it from there.")
                  .arg(DuziveInstallLayout::projectsRoot()));

    workspace.selectPanel(SidebarPanel::chats);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sidebar.folderNotice()->isVisible());
    QToolButton* dismiss = sidebar.folderNotice()->findChild<QToolButton*>();
    // The next line uses the pointer, so the test has to stop here if the notice has no button.
    ASSERT_TRUE(dismiss);
    dismiss->click();
    EXPECT_FALSE(sidebar.folderNotice()->isVisible());

    // A folder that opens as itself needs no word.
    workspace.openFolder(QUrl::fromLocalFile(demo), false, false);
    workspace.openFolder(QUrl::fromLocalFile(makeProject(QStringLiteral("Notes"))), false, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sidebar.folderNotice()->isVisible());
}

TEST_F(DerozuSidebarViewTest, SelectedRowIsPaintedInThePanelColour)
{
    DerozuSidebarView& sidebar = showView();
    workspace.selectPanel(SidebarPanel::files);
    QCoreApplication::processEvents();
    // Renders the sidebar and its children into an image, so the colours are read from what is
    // really painted and not from a property.
    const QImage shot = sidebar.grab().toImage();
    // Reads one pixel of a row. The point is mapped from the row to the sidebar and then scaled,
    // because the image counts device pixels: at a ratio of 2, the point (5, 20) is read at (10,
    // 40).
    auto sample = [&](SidebarPanel panel) {
        const QWidget* row = sidebar.panelRow(panel);
        // Inside the rounded corners, left of the symbol.
        const QPoint at = row->mapTo(&sidebar, QPoint(5, row->height() / 2));
        return shot.pixelColor(at * shot.devicePixelRatio()).rgb();
    };
    EXPECT_EQ(sample(SidebarPanel::files), StudioTheme::panel().rgb());
    // The unselected row shows the sidebar's own colour, which proves that the fill belongs to the
    // selection.
    EXPECT_EQ(sample(SidebarPanel::projects), StudioTheme::sidebar().rgb());
}

// The flag and not the width decides what a press does: off goes to 420 and sets it, on goes to
// 260 and clears it. Judged by width, the press at 420 with the flag off would shrink the sidebar
// instead.
TEST_F(DerozuSidebarViewTest, ExpandSidebarRemembersOnlyItsOwnUse)
{
    DerozuSidebarView& sidebar = showView();
    QToolButton* expand = sidebar.iconBar()->expandButton();

    // Dragged to 300: the first press widens to 420, the second returns to 260.
    prefs.setSidebarWidth(300);
    expand->click();
    EXPECT_TRUE(prefs.sidebarExpanded());
    EXPECT_EQ(prefs.sidebarWidth(), 420);
    expand->click();
    EXPECT_FALSE(prefs.sidebarExpanded());
    // The width goes to the fixed 260, not back to the 300 it had before the first press.
    EXPECT_EQ(prefs.sidebarWidth(), 260);

    // Dragged to 420 with the flag off: the first press keeps 420 and sets the flag.
    prefs.setSidebarWidth(420);
    expand->click();
    EXPECT_TRUE(prefs.sidebarExpanded());
    EXPECT_EQ(prefs.sidebarWidth(), 420);

    sidebar.agentPanelToggle()->click();
    EXPECT_TRUE(prefs.agentPanelHidden());

    // A later launch reads the three values back.
    const std::unique_ptr<UserDefaults> stored = storedDefaults();
    EXPECT_EQ(stored->boolValue("ws.sidebarExpanded"), std::optional<bool>(true));
    EXPECT_EQ(stored->doubleValue("ws.sidebarWidth"), std::optional<double>(420));
    EXPECT_EQ(stored->boolValue("ws.agentPanelHidden"), std::optional<bool>(true));
    // A second preferences object built from the stored values shows that they went through
    // storage and do not just live in the first object.
    const StudioPreferences relaunched(*stored);
    EXPECT_TRUE(relaunched.sidebarExpanded());
    EXPECT_EQ(relaunched.sidebarWidth(), 420);
    EXPECT_TRUE(relaunched.agentPanelHidden());
    EXPECT_EQ(DerozuSidebarIconBar::agentToggleSymbol(true), "sidebar.right");
    EXPECT_EQ(DerozuSidebarIconBar::agentToggleSymbol(false), "sidebar.left");
}

TEST_F(DerozuSidebarViewTest, NewChatPrefersTheChatProjectThenTheOpenFolder)
{
    DerozuSidebarView& sidebar = showView();
    QToolButton* newChat = sidebar.iconBar()->newChatButton();

    // Starts from the files panel, so that the switch to chats made by the button can be seen.
    workspace.selectPanel(SidebarPanel::files);
    newChat->click();
    // With no folder open the chat has no project. An absent path and an empty one are both
    // accepted.
    EXPECT_TRUE(engine.live().activeChatProjectPath().value_or(QString()).isEmpty());
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);

    const QString open = makeProject("Open");
    const QString locked = makeProject("Locked");
    // The active chat has no project yet, so the open folder is the next choice for the new one.
    openFolder(open);
    newChat->click();
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(open));

    // The active chat now belongs to Locked while Open is still the open folder. The two differ,
    // so the result shows that the chat's project wins.
    engine.sessions().startNewChat(locked);
    workspace.selectPanel(SidebarPanel::files);
    newChat->click();
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(locked));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);
}

TEST_F(DerozuSidebarViewTest, HintPanelsShowTheirFixedTexts)
{
    BrowserSidebarDetail browser;
    TerminalSidebarHint terminal;
    // Gathers the text of all labels in child order, so the comparison fixes their sequence and
    // their number as well as the wording.
    auto texts = [](const QWidget& panel) {
        QStringList lines;
        for (const QLabel* label : panel.findChildren<QLabel*>())
            lines << label->text();
        return lines;
    };
    EXPECT_EQ(texts(browser), (QStringList{"BROWSER", "Agent opens sites here — fills forms, clicks buttons, logs in",
                                           "Tools: navigate → snapshot → fill → click"}));
    // The shell's name is the last component of the login shell's path, /bin/zsh giving "zsh", so
    // the expected text is worked out and holds for whichever shell is set.
    EXPECT_EQ(texts(terminal),
              (QStringList{"TERMINAL", "Full " + QFileInfo(ToolExecutor::loginShell()).fileName()
                                           + " terminal in the main area. SSH, builds, deploy scripts — all run on "
                                             "this computer."}));
}

} // namespace
