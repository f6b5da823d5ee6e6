/*
 * Answers from the path's text first and looks at the disk only when that text names no port.
 * portFolder and portedProject are the two directions of one mapping, so both test the ending
 * before the inner "/Windows/", and isWindowsProject builds on portFolder when the declared type
 * settles nothing.
 */
#include "services/distribution/SubProjectWindowsCheck.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>

namespace {

const QLatin1String kPortSuffix("/Windows");
const QLatin1String kPortInside("/Windows/");

bool isExistingFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

} // namespace

namespace SubProjectWindowsCheck {

bool isWindowsProject(const QString& projectPath, const std::optional<QString>& declaredType)
{
    // An absent type becomes empty text, which holds none of the words, so the folder test
    // decides.
    const QString type = declaredType.value_or(QString()).toLower();
    for (const char* word : {"windows", "winui", "maui", "dotnet"}) {
        if (type.contains(QLatin1String(word)))
            return true;
    }
    // portFolder may return a folder that isn't there, hence this test of its answer.
    return isExistingFolder(portFolder(projectPath));
}

QString portFolder(const QString& projectPath)
{
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    const QString candidate = path + kPortSuffix;
    if (path.endsWith(kPortSuffix))
        return path;
    // "/w/App/Windows/src/a.cs" gives "/w/App/Windows".
    if (const qsizetype inside = path.indexOf(kPortInside); inside >= 0)
        return path.left(inside) + kPortSuffix;
    if (isExistingFolder(candidate))
        return candidate;
    const QString beside = PathText::parent(path) + kPortSuffix;
    if (isExistingFolder(beside))
        return beside;
    return candidate;
}

QString portedProject(const QString& projectPath)
{
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    if (path.endsWith(kPortSuffix))
        return path.left(path.size() - kPortSuffix.size());
    if (const qsizetype inside = path.indexOf(kPortInside); inside >= 0)
        return path.left(inside);
    return path;
}

} // namespace SubProjectWindowsCheck
