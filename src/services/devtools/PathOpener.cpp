#include "services/devtools/PathOpener.h"

#include "platform/Desktop.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>

namespace PathOpener {

namespace {

bool isPicture(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("png") || extension == QLatin1String("jpg")
        || extension == QLatin1String("jpeg") || extension == QLatin1String("webp");
}

} // namespace

bool isSafeOpenPath(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.contains(QLatin1String(".framework")) || lower.contains(QLatin1String("/versions/")))
        return false;
    return Text::length(QFileInfo(path).fileName()) >= 2;
}

bool imageFileLooksValid(const QString& path)
{
    const QFileInfo info(path);
    return isPicture(path) && info.isFile() && info.size() > 8000;
}

QString open(const QString& path, const std::optional<QString>& application)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (!isSafeOpenPath(target))
        return QStringLiteral("Error: refusing to open unsafe path — ") + target;
    if (!QFileInfo::exists(target))
        return {};
    if (isPicture(target) && !imageFileLooksValid(target))
        return QStringLiteral("Error: image file is empty or corrupt — ") + target;
    if (!Desktop::open(target))
        return QStringLiteral("Error: could not start the system opener for ") + target;
    QString text = QStringLiteral("✅ Opened ") + target;
    const QString app = application ? Text::trimmed(*application) : QString();
    if (!app.isEmpty())
        text += QStringLiteral(" (default application; ") + app + QStringLiteral(" cannot be chosen here)");
    return text;
}

} // namespace PathOpener

namespace PathOpener {

QString workspaceFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !path.endsWith(QLatin1String(".xcodeproj")))
        return path;
    return PathText::parent(path);
}

} // namespace PathOpener
