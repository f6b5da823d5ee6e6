#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class AgentEngine;
class QMainWindow;
class WorkspaceStore;

// The menu bar of the main window: File (chats, folders, files, terminal, browser,
// save, settings, quit), View (the panels) and Help (downloads, update). Shortcuts use
// Ctrl where the desktop original uses Command. Every action runs on the main thread
// and returns at once.
namespace MenuCommands {

struct Handlers {
    std::function<void()> openSettings;
    // A quit request (Ctrl+Q); it may still be cancelled.
    std::function<void()> quit;
};

// The vendor's downloads page that "Downloads…" opens in the default browser.
QString downloadsPageURL();

// The project a new chat belongs to: the chat's locked project, else the open folder,
// else none.
std::optional<QString> newChatProject(const std::optional<QString>& chatProject, const std::optional<QUrl>& openFolder);

// Builds the menus on `window`'s menu bar.
void install(QMainWindow& window, WorkspaceStore& workspace, AgentEngine& agent, Handlers handlers);

} // namespace MenuCommands
