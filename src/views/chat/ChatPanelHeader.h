#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class ChatSessionCommands;
class LineClampedLabel;
class LiveState;
class ModelRegistry;
class PlainButton;
class QAction;
class QLabel;
class QToolButton;
class RunCommands;
class WorkspaceStore;

// The top band of the agent chat panel: the title "Agent" with Stop (while the agent
// runs) and the menu with "New chat"; then the active profile's subtitle, the engine's
// status line and, when there is one, its connection line. It keeps nothing: every row
// follows the engine and the registry as they publish.
class ChatPanelHeader : public QWidget {
    Q_OBJECT
public:
    ChatPanelHeader(const LiveState& live, RunCommands& runs, ChatSessionCommands& sessions, WorkspaceStore& workspace,
                    ModelRegistry& registry, QWidget* parent = nullptr);

    // The project a new chat is bound to: the chat's lock, else the open folder, else none.
    static std::optional<QString> newChatProjectPath(const std::optional<QString>& chatLock,
                                                     const std::optional<QUrl>& workspaceRoot);
    // Green for a line that begins with "●" (a live connection), orange otherwise.
    static QColor connectionColor(const QString& line);

    // "New chat" in the menu.
    void startNewChat();

    QLabel* titleLabel() const { return m_title; }
    PlainButton* stopButton() const { return m_stop; }
    QToolButton* menuButton() const { return m_menu; }
    QAction* newChatAction() const { return m_newChat; }
    LineClampedLabel* subtitleLabel() const { return m_subtitle; }
    LineClampedLabel* statusLabel() const { return m_status; }
    LineClampedLabel* connectionLabel() const { return m_connection; }

private:
    void refreshRunning();
    void refreshSubtitle();
    void refreshStatus();
    void refreshConnection();

    const LiveState& m_live;
    RunCommands& m_runs;
    ChatSessionCommands& m_sessions;
    WorkspaceStore& m_workspace;
    ModelRegistry& m_registry;
    QLabel* m_title = nullptr;
    PlainButton* m_stop = nullptr;
    QToolButton* m_menu = nullptr;
    QAction* m_newChat = nullptr;
    LineClampedLabel* m_subtitle = nullptr;
    LineClampedLabel* m_status = nullptr;
    LineClampedLabel* m_connection = nullptr;
};
