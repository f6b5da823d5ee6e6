#include "app/MenuCommands.h"

#include "platform/Desktop.h"
#include "services/account/AutoUpdateService.h"
#include "services/engine/AgentEngine.h"
#include "services/workspace/WorkspaceStore.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace MenuCommands {

namespace {

QAction* menuAction(QMenu* menu, const QString& title, const QKeySequence& keys, std::function<void()> run)
{
    QAction* action = menu->addAction(title);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // The shortcut works wherever the focus is in the window, the editor included.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

void menuPanel(QMenu* menu, const QString& title, const QKeySequence& keys, WorkspaceStore& workspace,
               SidebarPanel panel)
{
    QPointer<WorkspaceStore> store(&workspace);
    menuAction(menu, title, keys, [store, panel] {
        if (store)
            store->selectPanel(panel);
    });
}

} // namespace

QString downloadsPageURL()
{
    return QStringLiteral("https://duzive.app/#downloads");
}

std::optional<QString> newChatProject(const std::optional<QString>& chatProject, const std::optional<QUrl>& openFolder)
{
    if (chatProject)
        return chatProject;
    if (openFolder)
        return openFolder->toLocalFile();
    return std::nullopt;
}

void install(QMainWindow& window, WorkspaceStore& workspace, AgentEngine& agent, Handlers handlers)
{
    QMenuBar* bar = window.menuBar();
    QPointer<WorkspaceStore> store(&workspace);
    QPointer<AgentEngine> engine(&agent);

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    menuAction(file, QStringLiteral("New Chat"), QKeySequence(Qt::CTRL | Qt::Key_N), [store, engine] {
        if (store && engine)
            engine->sessions().startNewChat(newChatProject(engine->live().activeChatProjectPath(), store->rootURL()));
    });
    menuAction(file, QStringLiteral("Open Folder…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [store] {
        if (store)
            store->pickFolder();
    });
    menuAction(file, QStringLiteral("New File"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), [store] {
        if (store)
            (void)store->newFile(std::nullopt);
    });
    menuAction(file, QStringLiteral("New Terminal"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_QuoteLeft), [store] {
        if (store)
            store->requestNewTerminal();
    });
    menuPanel(file, QStringLiteral("New Browser"), QKeySequence(), workspace, SidebarPanel::browser);
    file->addSeparator();
    menuAction(file, QStringLiteral("Save File"), QKeySequence(Qt::CTRL | Qt::Key_S), [store] {
        if (store)
            (void)store->saveActiveTab();
    });
    file->addSeparator();
    QAction* settings = menuAction(file, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
                                   std::move(handlers.openSettings));
    settings->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    QAction* quit = menuAction(file, QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), std::move(handlers.quit));
    quit->setMenuRole(QAction::QuitRole);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    menuPanel(view, QStringLiteral("Chats"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), workspace, SidebarPanel::chats);
    menuPanel(view, QStringLiteral("Files"), QKeySequence(Qt::CTRL | Qt::Key_G), workspace, SidebarPanel::files);
    menuPanel(view, QStringLiteral("Changes"), QKeySequence(Qt::CTRL | Qt::Key_E), workspace, SidebarPanel::changes);
    menuPanel(view, QStringLiteral("Browser"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), workspace,
              SidebarPanel::browser);
    menuAction(view, QStringLiteral("Canvas"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), [store] {
        if (store)
            store->setMainPanel(MainPanel::canvas);
    });
    menuPanel(view, QStringLiteral("Terminal"), QKeySequence(Qt::CTRL | Qt::Key_J), workspace, SidebarPanel::terminal);
    menuPanel(view, QStringLiteral("Media"), QKeySequence(), workspace, SidebarPanel::media);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    menuAction(help, QStringLiteral("Downloads…"), QKeySequence(), [] { Desktop::open(downloadsPageURL()); });
    menuAction(help, QStringLiteral("Get latest DUZIVE"), QKeySequence(), [] {
        (void)AutoUpdateService::shared().checkForUpdate(true);
    });
}

} // namespace MenuCommands
