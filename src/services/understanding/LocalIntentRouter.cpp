#include "services/understanding/LocalIntentRouter.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"

#include <QDir>
#include <QFileInfo>

namespace LocalIntentRouter {

namespace {
thread_local int t_classifierDepth = 0;
} // namespace

int intentClassifierDepth() { return t_classifierDepth; }
void setIntentClassifierDepth(int depth) { t_classifierDepth = depth; }

bool isOpenScaffoldProject(const QString& path)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        return false;
    const QString name = PathText::lastComponent(folder).toLower();
    if (name.contains(QLatin1String("voicerecorder")) || name.contains(QLatin1String("tonegenerator")))
        return true;
    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("Sources/Services/RecordingEngine.swift"))))
        return true;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".xcodeproj")))
            return true;
    }
    return false;
}

bool isLockableProjectFolder(const QString& path)
{
    if (isOpenScaffoldProject(path))
        return true;
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    return !folder.isEmpty() && QFileInfo(folder).isDir() && ProjectDiscovery::looksLikeProject(folder);
}

} // namespace LocalIntentRouter
