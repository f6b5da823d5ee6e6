/*
 * Runs a git command line through the workspace store as a coroutine, listing it while it runs and
 * then having the git state read again.
 */
#include "views/workspace/GitCommandRunner.h"

#include "services/workspace/WorkspaceStore.h"

#include <QPointer>

GitCommandRunner::GitCommandRunner(WorkspaceStore& workspace, QObject* parent)
    : QObject(parent), m_workspace(workspace)
{
}

void GitCommandRunner::run(const QString& command, Report report)
{
    (void)perform(command, report);
}

// The command is taken by value because the coroutine goes on after run() has returned and its
// caller's string may be gone.
QCoro::Task<> GitCommandRunner::perform(QString command, Report report)
{
    if (!m_workspace.rootURL())
        co_return;
    // The panel may close while the command runs; the store finishes the work.
    const QPointer<GitCommandRunner> self(this);
    const QPointer<WorkspaceStore> workspace(&m_workspace);
    m_underWay.append(command);
    Q_EMIT underWayChanged();
    const std::optional<QString> answer = co_await workspace->runGitCommand(command);
    if (self) {
        // Removes one entry only, so the same command started twice stays listed until both have
        // ended.
        self->m_underWay.removeOne(command);
        Q_EMIT self->underWayChanged();
    }
    // The store is checked again because it may have been destroyed during the wait.
    if (!answer || !workspace)
        co_return;
    if (report == Report::resultLine)
        workspace->setGitLastMessage(*answer);
    co_await workspace->refreshGit();
}
