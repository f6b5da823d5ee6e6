#include "services/generation/RichProjectBootstrap.h"

#include "platform/PathText.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/SubProjectStore.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <mutex>

namespace RichProjectBootstrap {

namespace {

std::mutex g_canonicalLock;

QList<CanonicalProject>& canonicalProjects()
{
    static QList<CanonicalProject> projects;
    return projects;
}

QList<CanonicalProject> canonicalSnapshot()
{
    std::lock_guard guard(g_canonicalLock);
    return canonicalProjects();
}

} // namespace

void registerCanonicalProject(CanonicalProject project)
{
    std::lock_guard guard(g_canonicalLock);
    canonicalProjects().append(std::move(project));
}

void resetForTesting()
{
    std::lock_guard guard(g_canonicalLock);
    canonicalProjects().clear();
}

QStringList ensureCanonicalProjects(const QString& projectsRoot)
{
    QStringList written;
    for (const CanonicalProject& project : canonicalSnapshot()) {
        if (project.folderName.isEmpty() || !project.write)
            continue;
        const QString dir = PathText::join(projectsRoot, project.folderName);
        const QFileInfo info(dir);
        if (info.exists() && !(info.isDir() && project.isStub && project.isStub(dir)))
            continue;
        if (!QDir().mkpath(dir) || !project.write(dir))
            continue;
        written.append(dir);
    }
    return written;
}

QStringList ensureCanonicalProjects()
{
    const QStringList written = ensureCanonicalProjects(ProjectScaffolder::projectsRoot());
    if (!written.isEmpty())
        SubProjectStore::shared().refreshFromDisk();
    return written;
}

} // namespace RichProjectBootstrap
