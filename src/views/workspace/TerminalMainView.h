#pragma once

#include "platform/Setting.h"

#include <QWidget>
#include <functional>

class AgentTaskManager;
class ChatPanelActions;
class FollowingTextView;
class LiveState;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RunCommands;
class ShellSession;
class TerminalShellHost;
class UserTaskQueue;

// The terminal panel of the centre column: a mode toolbar (live activity or the classic
// agent log, Copy, Clear), the agent's output in the chosen mode, and at the bottom the
// opener of the interactive shell pane or the pane itself (the shell's output, at most
// 180 points high, and a command field). The shell is the TerminalShellHost's, which
// outlives the panel: the centre column makes the panel anew on every switch, and the
// panel shows the same shell, its output and its pane's state each time. The shell
// starts when the panel is first shown, also while the pane is closed.
class TerminalMainView : public QWidget {
    Q_OBJECT

public:
    // The mode, stored at once on every switch; live activity unless set.
    static inline const Setting<bool> liveActivityTerminal{"ws.liveActivityTerminal", true};
    static constexpr int kShellOutputMaxHeight = 180;
    // The code editor's size.
    static constexpr qreal kShellFontSize = 13;
    static QString classicPlaceholder();

    // What the panel reads and asks of the agent; each must outlive the panel.
    struct Parts {
        // The agent log, the busy flag and what the live activity view shows.
        const LiveState& live;
        // The live activity view's Stop buttons.
        RunCommands& runs;
        // Copy, and the live activity view's thinking block.
        ChatPanelActions& chatPanel;
        const AgentTaskManager& tasks;
        // The to-dos the live activity view's timeline shows.
        const UserTaskQueue& todos;
        // Clear: empties the agent's terminal log.
        std::function<void()> clearLog;
    };

    // `shell` must outlive the panel.
    TerminalMainView(Parts parts, TerminalShellHost& shell, QWidget* parent = nullptr);
    ~TerminalMainView() override;

    // Where the shell starts: asked each time a shell starts (the open project's folder).
    void setWorkingFolder(std::function<QString()> folder) { m_workingFolder = std::move(folder); }

    ShellSession& shell() const;
    bool usesLiveActivity() const { return m_useLiveActivity; }
    bool shellPaneOpen() const;
    void setShellPaneOpen(bool open);
    // The pane's submit: the trimmed command goes to the shell and the field empties;
    // blank text is not sent and stays in the field.
    void runInteractive();

    // Drawn parts, for tests.
    QToolButton* modeButton() const { return m_modeButton; }
    QAbstractButton* copyButton() const { return m_copy; }
    QToolButton* clearButton() const { return m_clear; }
    QWidget* agentOutput() const { return m_output; }
    FollowingTextView* classicLog() const { return m_classicLog; }
    QWidget* classicSpinner() const { return m_spinner; }
    QAbstractButton* classicCopyButton() const { return m_classicCopy; }
    QPushButton* shellOpener() const { return m_opener; }
    QWidget* shellPane() const { return m_pane; }
    FollowingTextView* shellOutput() const { return m_shellOutput; }
    QLineEdit* commandField() const { return m_command; }
    QPushButton* runButton() const { return m_run; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeModeToolbar();
    QWidget* makeClassicTerminal();
    QWidget* makeShellPane();
    void showMode();
    void refreshModeButton();
    void refreshClassicLog();
    void watchShell();
    void showPaneState();

    const Parts m_parts;
    std::function<QString()> m_workingFolder;
    TerminalShellHost& m_host;
    bool m_useLiveActivity = true;

    QVBoxLayout* m_column = nullptr;
    QToolButton* m_modeButton = nullptr;
    QAbstractButton* m_copy = nullptr;
    QToolButton* m_clear = nullptr;
    QWidget* m_output = nullptr;
    FollowingTextView* m_classicLog = nullptr;
    QWidget* m_spinner = nullptr;
    QAbstractButton* m_classicCopy = nullptr;
    QPushButton* m_opener = nullptr;
    QWidget* m_pane = nullptr;
    QLabel* m_paneTitle = nullptr;
    FollowingTextView* m_shellOutput = nullptr;
    QLineEdit* m_command = nullptr;
    QPushButton* m_run = nullptr;
};
