#include "services/devtools/PathOpener.h"

#include "platform/Desktop.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>

namespace PathOpener {

namespace {

bool isPictureExtension(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("png") || extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")
        || extension == QLatin1String("webp");
}

} // namespace

bool isSafeOpenPath(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.contains(QLatin1String(".framework")) || lower.contains(QLatin1String("/versions/")))
        return false;
    return Text::length(PathText::lastComponent(path)) >= 2;
}

bool imageFileLooksValid(const QString& path)
{
    const QFileInfo info(path);
    return isPictureExtension(path) && info.isFile() && info.size() > 8000;
}

QString open(const QString& path, const std::optional<QString>& application)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (!isSafeOpenPath(target))
        return QStringLiteral("Error: refusing to open unsafe path — ") + target;
    if (!QFileInfo::exists(target))
        return {};
    if (isPictureExtension(target) && !imageFileLooksValid(target))
        return QStringLiteral("Error: image file is empty or corrupt — ") + target;

    QString answer = QStringLiteral("✅ Opened ") + target + u'\n';
    answer += Desktop::open(target) ? QStringLiteral("(no output)")
                                    : QStringLiteral("No program to open it was found (xdg-open)\n[exit 1]");
    const QString named = application ? Text::trimmed(*application) : QString();
    if (!named.isEmpty())
        answer += QStringLiteral("\n\n(") + named
            + QStringLiteral(" is not available on this desktop; the default application was used.)");
    return answer;
}

} // namespace PathOpener
