#pragma once

#include <QString>
#include <optional>

// What the engine asks of the workspace around it: the window shows what the agent did
// or moved to. The application implements it; every call is made on the main thread and
// may do nothing (no workspace yet, or none any more).
class EngineWorkspaceActions {
public:
    virtual ~EngineWorkspaceActions() = default;

    // A tool wrote, edited or created `path` (a scaffold reports its root, maybe empty).
    virtual void fileMutated(const QString& path) = 0;
    // The agent opened a project folder; `justScaffolded` when a tool has just made it.
    virtual void openProject(const QString& path, bool justScaffolded) = 0;
    // The chat moved to the project at `path`: the workspace follows without touching the chat.
    virtual void alignWorkspaceToChat(const QString& path) = 0;
    // A media tool (`toolName`) made the file at `path`.
    virtual void mediaGenerated(const QString& path, const QString& toolName) = 0;
    // A browser tool ran; `url` is its address, empty when it named none.
    virtual void browserAction(const QString& url) = 0;
    // Content to show in the canvas, with its file (when it has one) and language label.
    virtual void showCanvas(const std::optional<QString>& path, const QString& content, const QString& language) = 0;
    virtual void showTerminal() = 0;
    // The chat list of the repositories, after the chat changed.
    virtual void showRepositories() = 0;
};
