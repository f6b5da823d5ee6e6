#include "services/terminal/TerminalShellHost.h"

#include "services/terminal/ShellSession.h"

TerminalShellHost::TerminalShellHost(const QString& shellExecutable, QObject* parent)
    : QObject(parent)
    , m_session(shellExecutable.isEmpty() ? new ShellSession(this) : new ShellSession(shellExecutable, this))
{
}

TerminalShellHost::~TerminalShellHost() = default;

void TerminalShellHost::setPaneOpen(bool open)
{
    if (m_paneOpen == open)
        return;
    m_paneOpen = open;
    Q_EMIT paneOpenChanged();
}

void TerminalShellHost::ensureRunning(const QString& folder)
{
    if (!m_session->isHeld())
        m_session->setWorkingDirectory(folder);
    m_session->start();
}

void TerminalShellHost::openNew(const QString& folder)
{
    m_session->restart(folder);
    setPaneOpen(true);
}
