/*
 * Tests both the cleaned spelling of a path and its resolved form against the places the agent can
 * write. One hit on either form is enough, so a link from elsewhere into a writable folder counts,
 * and so does a link lying in such a folder that leads out of it.
 */
#include "services/foundation/AgentWritablePath.h"

#include "platform/CommandTempFolder.h"
#include "platform/PathText.h"
#include "services/foundation/AgentSandbox.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>

namespace AgentWritablePath {

namespace {

// The shell runner gives each sandboxed command a folder of this name in the temporary
// folder; a command left running keeps writing there.
bool inCommandTemporaryFolder(const QString& path)
{
    const QLatin1String prefix(CommandTempFolder::kNamePrefix);
    for (const QString& temp : {QDir::cleanPath(QDir::tempPath()), WorkspaceBoundaryGuard::realPath(QDir::tempPath())}) {
        // The size test asks for at least one character after the folder and its slash: under /tmp
        // the name is read from index 5.
        if (!temp.isEmpty() && path.size() > temp.size() + 1 && PathText::liesUnder(path, temp)
            && QStringView(path).mid(temp.size() + 1).startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

bool agentCanWrite(const QString& path, const std::optional<QString>& project)
{
    QStringList projects;
    if (project && !project->isEmpty())
        projects << QDir::cleanPath(*project) << WorkspaceBoundaryGuard::realPath(QDir::cleanPath(*project));
    // An empty entry is no folder to compare with.
    projects.removeAll(QString());
    const QString clean = QDir::cleanPath(path);
    for (const QString& candidate : {clean, WorkspaceBoundaryGuard::realPath(clean)}) {
        if (candidate.isEmpty())
            continue;
        if (PathText::liesUnderAny(candidate, projects) || AgentSandbox::agentFolderHolding(candidate)
            || inCommandTemporaryFolder(candidate) || PathText::liesUnder(candidate, QStringLiteral("/dev/shm")))
            return true;
    }
    return false;
}

} // namespace AgentWritablePath
