#include "services/understanding/LocalIntentRouter.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspacePath.h"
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
    return isOpenScaffoldProject(WorkspacePath(path));
}

bool isOpenScaffoldProject(const WorkspacePath& folder)
{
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
    return isLockableProjectFolder(WorkspacePath(path));
}

bool isLockableProjectFolder(const WorkspacePath& folder)
{
    if (isOpenScaffoldProject(folder))
        return true;
    return !folder.isEmpty() && QFileInfo(folder).isDir() && ProjectDiscovery::looksLikeProject(folder);
}

} // namespace LocalIntentRouter
