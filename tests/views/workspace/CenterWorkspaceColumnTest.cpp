#include "app/EngineViewParts.h"
#include "foundation/DuziveInstallLayoutFixture.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/workspace/TerminalMainView.h"
#include "views/workbench/CodeCanvasView.h"
#include "views/workbench/EditorAreaView.h"
#include "views/workbench/EditorTabStrip.h"
#include "views/workspace/CenterPanelFactory.h"
#include "views/workspace/CenterPlaceholderView.h"
#include "views/workspace/CenterRunOutputView.h"
#include "views/workspace/CenterWorkspaceColumn.h"
#include "views/workspace/VaultPanelView.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Hands out the standard panels and remembers every request.
class CountingCenterFactory : public CenterPanelFactory {
public:
    explicit CountingCenterFactory(std::shared_ptr<QList<CenterPanelRequest>> made)
        : m_made(std::move(made))
    {
    }
    QWidget* create(const CenterPanelRequest& request, WorkspaceStore& workspace, const AgentViewParts& agent,
                    QWidget* parent) override
    {
        m_made->append(request);
        return CenterPanelFactory::create(request, workspace, agent, parent);
    }

private:
    std::shared_ptr<QList<CenterPanelRequest>> m_made;
};

EditorTab centreTab(const QString& title)
{
    EditorTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.text = QStringLiteral("text of ") + title;
    return tab;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class CenterWorkspaceColumnTest : public DuziveInstallLayoutFixture {
protected:
    TestClock::Scope clockScope;
    StudioPreferences prefs{UserDefaults::standard()};
    WorkspaceStore workspace{prefs, UserDefaults::standard()};
    AgentEngine engine;
    std::shared_ptr<QList<CenterPanelRequest>> made = std::make_shared<QList<CenterPanelRequest>>();
    std::optional<CenterWorkspaceColumn::OutputHeightBinding> binding;
    std::unique_ptr<CenterWorkspaceColumn> column;

    void makeColumn(int height = 800)
    {
        column = std::make_unique<CenterWorkspaceColumn>(
            workspace, EngineViewParts::of(engine), prefs, std::make_unique<CountingCenterFactory>(made),
            [this](const CenterWorkspaceColumn::OutputHeightBinding& given, QWidget* parent) {
                binding = given;
                auto* divider = new QWidget(parent);
                divider->setFixedHeight(8);
                return divider;
            });
        column->resize(600, height);
        column->show();
        QCoreApplication::processEvents();
    }

    // The column switches a frame after the requests; the switch asked for is made now,
    // then the panels it let go of are deleted.
    void settle()
    {
        (void)column->currentPanel();
        flushDeletes();
    }

    QString shownText() const
    {
        auto* label = qobject_cast<QLabel*>(column->currentPanel());
        return label ? label->text() : QString();
    }

    QPushButton* placeholderButton(const QString& text) const
    {
        auto* page = qobject_cast<CenterPlaceholderView*>(column->currentPanel());
        if (!page)
            return nullptr;
        for (QPushButton* button : page->buttons())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    static std::optional<double> storedHeight()
    {
        return UserDefaults::standard().doubleValue(QStringLiteral("ws.centerOutputPanelHeight"));
    }
};

TEST_F(CenterWorkspaceColumnTest, EachSwitchMakesOneNewPanelAndEndsTheOldOneButTheLiveActivityWaits)
{
    makeColumn();
    ASSERT_EQ(made->size(), 1);
    EXPECT_TRUE(made->at(0).welcome);

    QPointer<QWidget> welcome = column->currentPanel();
    workspace.setMainPanel(MainPanel::terminal);
    settle();
    EXPECT_TRUE(welcome.isNull());
    EXPECT_NE(qobject_cast<TerminalMainView*>(column->currentPanel()), nullptr);

    // The store announces repeated assignments; they keep the panel and what it holds.
    QPointer<QWidget> terminal = column->currentPanel();
    workspace.setMainPanel(MainPanel::terminal);
    workspace.setTabs({centreTab(QStringLiteral("a.txt"))});
    settle();
    EXPECT_EQ(column->currentPanel(), terminal.data());

    QPointer<QWidget> media;
    for (MainPanel panel : {MainPanel::media, MainPanel::games, MainPanel::canvas, MainPanel::browser, MainPanel::editor}) {
        workspace.setMainPanel(panel);
        settle();
        if (panel == MainPanel::media)
            media = column->currentPanel();
    }
    settle();
    EXPECT_TRUE(media.isNull());
    // The live activity panel follows the run while the others are shown: it waits,
    // hidden, and comes back as it was instead of being built again with its whole log.
    ASSERT_FALSE(terminal.isNull());
    EXPECT_FALSE(terminal->isVisible());

    QList<MainPanel> order;
    for (const CenterPanelRequest& request : *made)
        order << request.panel;
    EXPECT_EQ(order, (QList<MainPanel>{MainPanel::editor, MainPanel::terminal, MainPanel::media, MainPanel::games,
                                       MainPanel::canvas, MainPanel::browser, MainPanel::editor}));
    EXPECT_FALSE(made->last().welcome); // a tab is open now
    QPointer<QWidget> editor = column->currentPanel();
    EXPECT_NE(qobject_cast<EditorAreaView*>(editor.data()), nullptr);

    workspace.setMainPanel(MainPanel::terminal);
    settle();
    EXPECT_EQ(column->currentPanel(), terminal.data());
    EXPECT_EQ(made->size(), order.size());
    // The editor area with its tabs waits the same way: a run that moves between the
    // editor and the terminal at every step does not build it again each time.
    ASSERT_FALSE(editor.isNull());
    EXPECT_FALSE(editor->isVisible());
    workspace.setMainPanel(MainPanel::editor);
    settle();
    EXPECT_EQ(column->currentPanel(), editor.data());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(made->size(), order.size());
    // With no tab left the welcome page stands in, and the waiting editor goes.
    workspace.setMainPanel(MainPanel::terminal);
    workspace.setTabs({});
    workspace.setMainPanel(MainPanel::editor);
    settle();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(made->last().welcome);
}

TEST_F(CenterWorkspaceColumnTest, TheWelcomePageStandsInWhileNoEditorTabIsOpen)
{
    makeColumn();
    EXPECT_NE(qobject_cast<CenterPlaceholderView*>(column->currentPanel()), nullptr);

    const EditorTab first = centreTab(QStringLiteral("first.swift"));
    workspace.setTabs({first});
    auto* editor = qobject_cast<EditorAreaView*>(column->currentPanel());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->tabStrip()->titles(), QStringList{"first.swift"});

    // A second tab is the same editor area.
    workspace.setTabs({first, centreTab(QStringLiteral("second.swift"))});
    EXPECT_EQ(column->currentPanel(), editor);

    workspace.setTabs({});
    EXPECT_NE(qobject_cast<CenterPlaceholderView*>(column->currentPanel()), nullptr);
    EXPECT_EQ(made->size(), 3);

    // Away from the editor, tabs opening and closing change nothing.
    workspace.setMainPanel(MainPanel::canvas);
    settle();
    workspace.setTabs({first});
    settle();
    workspace.setTabs({});
    settle();
    EXPECT_EQ(made->size(), 4);
}

// An agent's written file goes to the canvas and then into the editor in one tool step:
// the column shows the editor it showed, without building the canvas or hiding the editor
// in between, and the step's file is the selected tab after it.
TEST_F(CenterWorkspaceColumnTest, AWrittenFileOnTheCanvasAndThenInTheEditorLeavesTheEditorShown)
{
    const QString folder = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Writes");
    makeDir(folder);
    workspace.openFolder(QUrl::fromLocalFile(folder), false, false);
    workspace.setMainPanel(MainPanel::editor);
    workspace.setTabs({centreTab(QStringLiteral("first.txt"))});
    makeColumn();
    QPointer<QWidget> editor = column->currentPanel();
    ASSERT_NE(qobject_cast<EditorAreaView*>(editor.data()), nullptr);
    const qsizetype madeBefore = made->size();
    // Counts the editor's hide events.
    struct HideCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Hide ? 1 : 0;
            return false;
        }
    } hides;
    editor->installEventFilter(&hides);

    for (int step = 0; step < 3; ++step) {
        const QString path = folder + QStringLiteral("/step_%1.txt").arg(step);
        ASSERT_TRUE(writeTestFile(path, "written\n"));
        workspace.openInCanvas(path, QStringLiteral("written\n"), QStringLiteral("Plain Text"));
        QCoro::waitFor(workspace.agentDidModifyFile(path));
        EXPECT_EQ(column->currentPanel(), editor.data()) << step;
        EXPECT_EQ(workspace.activeTab()->title, QStringLiteral("step_%1.txt").arg(step));
    }
    EXPECT_EQ(made->size(), madeBefore);
    EXPECT_EQ(hides.count, 0);
    EXPECT_TRUE(editor->isVisible());

    // A canvas asked for on its own is shown.
    workspace.setMainPanel(MainPanel::canvas);
    settle();
    EXPECT_EQ(made->last().panel, MainPanel::canvas);
    EXPECT_EQ(hides.count, 1);
    editor->removeEventFilter(&hides);
}

TEST_F(CenterWorkspaceColumnTest, TheVaultShowsTheOpenFolderElseTheLayoutsProjectsElseTheDefaultRoot)
{
    const QString defaultRoot = home() + QStringLiteral("/DUZIVE/Projects");
    EXPECT_EQ(CenterWorkspaceColumn::vaultProjectRoot(std::nullopt), defaultRoot);

    // The layout's folder is taken as stored, not tidied.
    DuziveInstallLayout::Layout layout = layoutAt(inHome(QStringLiteral("Studio")));
    layout.projectsPath = inHome(QStringLiteral("Studio/./Projects/"));
    DuziveInstallLayout::storedLayoutJSON.set(layout.toJson());
    DuziveInstallLayout::resetForTesting();
    EXPECT_EQ(CenterWorkspaceColumn::vaultProjectRoot(std::nullopt), layout.projectsPath);

    const QString folder = QDir::cleanPath(layout.projectsPath) + QStringLiteral("/App");
    makeDir(folder);
    EXPECT_EQ(CenterWorkspaceColumn::vaultProjectRoot(QUrl::fromLocalFile(folder)), folder);

    // The column hands that root to the vault panel and makes a new one when it changes.
    makeColumn();
    workspace.setMainPanel(MainPanel::vault);
    settle();
    EXPECT_EQ(made->last().vaultProjectRoot, layout.projectsPath);
    auto* vault = qobject_cast<VaultPanelView*>(column->currentPanel());
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->projectRoot(), layout.projectsPath);
    workspace.openFolder(QUrl::fromLocalFile(folder), false, false);
    settle();
    EXPECT_EQ(made->last().panel, MainPanel::vault);
    EXPECT_EQ(made->last().vaultProjectRoot, folder);
    vault = qobject_cast<VaultPanelView*>(column->currentPanel());
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->projectRoot(), folder);
}

TEST_F(CenterWorkspaceColumnTest, TheOutputPanelComesAndGoesWithItsPreference)
{
    prefs.setCenterOutputPanelHeight(200);
    makeColumn();
    ASSERT_NE(column->outputView(), nullptr);
    ASSERT_NE(column->outputDivider(), nullptr);
    EXPECT_EQ(column->outputView()->height(), 200);
    const int panelWithOutput = column->currentPanel()->height();

    // Its own hide button removes it, divider and all, and the choice is stored.
    column->outputView()->hideButton()->click();
    settle();
    EXPECT_EQ(column->outputView(), nullptr);
    EXPECT_EQ(column->outputDivider(), nullptr);
    EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("ws.centerOutputPanelVisible")), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(column->currentPanel()->height(), column->height());
    EXPECT_GT(column->currentPanel()->height(), panelWithOutput);

    workspace.showLiveTerminal();
    ASSERT_NE(column->outputView(), nullptr);
    EXPECT_EQ(column->outputView()->height(), 200);
    prefs.setCenterOutputPanelHeight(150);
    EXPECT_EQ(column->outputView()->height(), 150);
}

TEST_F(CenterWorkspaceColumnTest, TheDividerIsBoundToTheStoredHeightWithinTheColumnsRange)
{
    const struct {
        double columnHeight;
        double maximum;
    } ranges[] = {{100, 72}, {0, 72}, {130.9, 72}, {1000, 550}, {600, 330}};
    for (const auto& range : ranges)
        EXPECT_DOUBLE_EQ(CenterWorkspaceColumn::outputHeightMaximum(range.columnHeight), range.maximum)
            << range.columnHeight;

    // A stored height above the maximum is shown as stored until a drag writes one.
    prefs.setCenterOutputPanelHeight(400);
    makeColumn(600);
    ASSERT_TRUE(binding);
    EXPECT_EQ(column->outputView()->height(), 400);
    EXPECT_DOUBLE_EQ(binding->minimum, 72);
    EXPECT_DOUBLE_EQ(binding->maximum(), 330);
    EXPECT_DOUBLE_EQ(binding->read(), 400);

    column->resize(600, 1000);
    EXPECT_DOUBLE_EQ(binding->maximum(), 550);

    binding->write(130);
    EXPECT_EQ(storedHeight(), 130);
    EXPECT_EQ(column->outputView()->height(), 130);
}

TEST_F(CenterWorkspaceColumnTest, WelcomeButtonsOpenAFolderOrSwitchPanels)
{
    ScriptedDialogs::Scope dialogs;
    const QString folder = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Site");
    makeDir(folder);
    QList<std::pair<QString, bool>> opened;
    workspace.onProjectOpened = [&](const QString& path, bool newChat) { opened.append({path, newChat}); };
    makeColumn();

    QStringList labels;
    for (QPushButton* button : qobject_cast<CenterPlaceholderView*>(column->currentPanel())->buttons())
        labels << button->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Open Folder\u2026"), QStringLiteral("Browser"),
                                   QStringLiteral("Terminal"), QStringLiteral("Canvas"), QStringLiteral("Vault")}));

    // A cancelled chooser changes nothing; a chosen folder is opened with the chat told.
    placeholderButton(QStringLiteral("Open Folder\u2026"))->click();
    EXPECT_FALSE(workspace.rootURL());
    dialogs->answerOpenFolder(folder);
    placeholderButton(QStringLiteral("Open Folder\u2026"))->click();
    EXPECT_EQ(workspace.rootURL(), QUrl::fromLocalFile(folder));
    EXPECT_EQ(opened, (QList<std::pair<QString, bool>>{{folder, false}}));
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::OpenFolder).size(), 2);

    const struct {
        QString button;
        MainPanel centre;
        SidebarPanel sidebar;
    } switches[] = {
        {QStringLiteral("Browser"), MainPanel::browser, SidebarPanel::browser},
        {QStringLiteral("Terminal"), MainPanel::terminal, SidebarPanel::terminal},
        {QStringLiteral("Canvas"), MainPanel::canvas, SidebarPanel::projects},
        {QStringLiteral("Vault"), MainPanel::vault, SidebarPanel::projects},
    };
    for (const auto& row : switches) {
        workspace.setSidebarPanel(SidebarPanel::projects);
        workspace.setMainPanel(MainPanel::editor);
        QPushButton* button = placeholderButton(row.button);
        ASSERT_NE(button, nullptr) << row.button.toStdString();
        // The page that holds the button goes away during its own click.
        button->click();
        settle();
        EXPECT_EQ(workspace.mainPanel(), row.centre) << row.button.toStdString();
        EXPECT_EQ(workspace.sidebarPanel(), row.sidebar) << row.button.toStdString();
        EXPECT_EQ(made->last().panel, row.centre) << row.button.toStdString();
    }
}

TEST_F(CenterWorkspaceColumnTest, AnEditorBeingTypedInKeepsTheCentreUntilTheUserAsksForAnother)
{
    const QString folder = DuziveInstallLayout::projectsRoot() + QStringLiteral("/HelloNotes");
    const QString notes = folder + QStringLiteral("/notes.md");
    const QString todo = folder + QStringLiteral("/todo.md");
    makeDir(folder);
    ASSERT_TRUE(writeTestFile(notes, "# Notes\n"));
    workspace.openFolder(QUrl::fromLocalFile(folder), false, false);
    QCoro::waitFor(workspace.openFile(QUrl::fromLocalFile(notes)));
    makeColumn();
    QPointer<EditorAreaView> editor = qobject_cast<EditorAreaView*>(column->currentPanel());
    ASSERT_NE(editor.data(), nullptr);
    const QUuid notesTab = *workspace.activeTabID();

    // The user clicks into the Markdown tab and types.
    column->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(column.get()));
    QPlainTextEdit* text = editor->codeView()->editor();
    text->setFocus();
    ASSERT_TRUE(text->hasFocus());
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, "typed by me");
    ASSERT_TRUE(workspace.editorHoldsCentre());

    // What used to take the centre a moment after a run: the run's written file on the
    // canvas (the engine's step, the chat's row of it coming into view), the project
    // opened again, the terminal for a command, another written file in the editor.
    ASSERT_TRUE(writeTestFile(todo, "# To do\n"));
    const std::function<void()> unasked[] = {
        [&] { workspace.offerCanvas(notes, QStringLiteral("# Notes\n"), QStringLiteral("Markdown")); },
        [&] { workspace.openProjectFolder(folder, false, false); },
        [&] { workspace.showLiveTerminal(); },
        [&] { QCoro::waitFor(workspace.agentDidModifyFile(todo)); },
    };
    for (const auto& request : unasked) {
        request();
        settle();
        EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
        EXPECT_EQ(column->currentPanel(), editor.data());
        EXPECT_EQ(workspace.activeTabID(), notesTab);
        EXPECT_EQ(workspace.activeTab()->text, QStringLiteral("# Notes\ntyped by me"));
        EXPECT_EQ(text->toPlainText(), QStringLiteral("# Notes\ntyped by me"));
        EXPECT_TRUE(text->hasFocus());
    }
    // The canvas took the document all the same, for when the user looks at it.
    EXPECT_EQ(workspace.canvasPath(), notes);

    // Unsaved typing holds the centre after the focus has gone elsewhere too.
    text->clearFocus();
    EXPECT_FALSE(text->hasFocus());
    workspace.offerCanvas(notes, QStringLiteral("# Notes\n"), QStringLiteral("Markdown"));
    settle();
    EXPECT_EQ(column->currentPanel(), editor.data());

    // A switch the user asks for is made.
    workspace.setMainPanel(MainPanel::canvas);
    settle();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    EXPECT_EQ(made->last().panel, MainPanel::canvas);
    EXPECT_NE(column->currentPanel(), editor.data());
}

TEST_F(CenterWorkspaceColumnTest, WhatTheUserDidNotAskForStillShowsWhenNobodyTypes)
{
    const QString folder = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Quiet");
    const QString file = folder + QStringLiteral("/a.txt");
    makeDir(folder);
    ASSERT_TRUE(writeTestFile(file, "a\n"));
    workspace.openFolder(QUrl::fromLocalFile(folder), false, false);
    QCoro::waitFor(workspace.openFile(QUrl::fromLocalFile(file)));
    makeColumn();
    ASSERT_NE(qobject_cast<EditorAreaView*>(column->currentPanel()), nullptr);

    // A clean tab without the focus is only being looked at.
    EXPECT_FALSE(workspace.editorHoldsCentre());
    workspace.offerCanvas(file, QStringLiteral("a\n"), QString());
    settle();
    EXPECT_EQ(made->last().panel, MainPanel::canvas);

    // Typed into and saved, then left: the hold ends a few seconds after the last key.
    workspace.setMainPanel(MainPanel::editor);
    settle();
    workspace.updateActiveText(QStringLiteral("ab\n"));
    ASSERT_TRUE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_TRUE(workspace.editorHoldsCentre());
    clockScope.clock().advance(std::chrono::seconds(11));
    EXPECT_FALSE(workspace.editorHoldsCentre());
    workspace.showLiveTerminal();
    settle();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
}
