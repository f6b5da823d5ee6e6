#pragma once

#include <QObject>
#include <QString>

class ShellSession;

// The terminal panel's shell for as long as DUZIVE runs. The centre column makes the
// terminal panel anew on every switch and deletes the one it leaves; the shell, its
// output and whether its pane is open live here, and each panel shows them, so leaving
// the Terminal view and coming back finds the same shell with everything it printed.
// Main thread only.
class TerminalShellHost : public QObject {
    Q_OBJECT

public:
    // `shellExecutable`: the login shell the shell runner uses unless given (tests).
    explicit TerminalShellHost(const QString& shellExecutable = QString(), QObject* parent = nullptr);
    ~TerminalShellHost() override;

    ShellSession& session() const { return *m_session; }

    // Whether the shell's pane is open under the agent's output; open until the user folds it.
    bool paneOpen() const { return m_paneOpen; }
    void setPaneOpen(bool open);

    // Starts the shell in `folder` (see ShellSession::setWorkingDirectory) unless one is held.
    void ensureRunning(const QString& folder);
    // File → New Terminal: the shell held now ends, a new one starts in `folder`, under a
    // new banner that follows what the earlier one printed, and the pane opens.
    void openNew(const QString& folder);

Q_SIGNALS:
    void paneOpenChanged();

private:
    ShellSession* m_session = nullptr;
    bool m_paneOpen = true;
};
