#include "services/generation/ProjectScaffolder.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

namespace {

// A name that would leave the root or name the root itself is refused outright.
bool scaffoldNameIsUsable(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool scaffoldFolderHasEntries(const QString& path)
{
    return !QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The registry lives on the main thread; a scaffold asked for elsewhere records there.
void scaffoldRecord(const QString& name, const QString& path, const QString& type)
{
    ProjectRegistry& registry = ProjectRegistry::shared();
    if (QThread::currentThread() == registry.thread()) {
        registry.record(name, path, type, true);
        return;
    }
    QMetaObject::invokeMethod(&registry, [name, path, type] { ProjectRegistry::shared().record(name, path, type, true); },
                              Qt::QueuedConnection);
}

} // namespace

namespace ProjectScaffolder {

QString scaffold(const QString& type, const QString& name, const QString& root, const QString& promptContext)
{
    // The rich templates that read the request's context are installed by a later layer;
    // the minimal project needs only the name.
    Q_UNUSED(promptContext);
    const QString folderName = Text::trimmed(name);
    if (!scaffoldNameIsUsable(folderName))
        return QStringLiteral("Error: invalid project name '") + Text::prefix(name, 32) + QLatin1Char('\'');

    const QString parent =
        WorkspaceBoundaryGuard::normalizeWorkspacePath(Text::trimmed(root).isEmpty() ? projectsRoot() : root);
    const QString path = PathText::join(parent, folderName);
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(path))
        return QStringLiteral("Error: ") + WorkspaceBoundaryGuard::blockWriteMessage(path);

    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return QStringLiteral("Error: a file is in the way of the project folder ") + path;
    // Never write over a project the user already has.
    if (info.isDir() && scaffoldFolderHasEntries(path))
        return QStringLiteral("Error: the folder ") + path + QStringLiteral(" already exists and is not empty");
    if (!QDir().mkpath(path))
        return QStringLiteral("Error: could not create the folder ") + path;
    if (!writeMinimalFrontierProject(path, folderName))
        return QStringLiteral("Error: could not write the project files in ") + path;

    const QString kind = Text::trimmed(type).isEmpty() ? QStringLiteral("project") : Text::trimmed(type);
    scaffoldRecord(folderName, path, kind);
    return QStringLiteral("✅ Scaffolded ") + kind + QStringLiteral(" project ") + folderName + QStringLiteral(" → ")
        + path;
}

} // namespace ProjectScaffolder
