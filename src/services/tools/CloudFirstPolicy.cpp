#include "services/tools/CloudFirstPolicy.h"

#include "services/foundation/StudioHomePath.h"

namespace CloudFirstPolicy {

namespace {

QString expandLeadingTilde(const QString& path)
{
    return path.startsWith(QLatin1Char('~')) ? StudioHomePath::join(path.mid(1)) : path;
}

} // namespace

bool isBlockedPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString expanded = expandLeadingTilde(path);
    const QString documents = StudioHomePath::join(QStringLiteral("Documents"));
    return expanded == documents || expanded.startsWith(documents + QLatin1Char('/'));
}

QString blockMessage(const QString& path)
{
    return QStringLiteral("☁️ **Cloud-first** — project files live on the central server, not ~/Documents.\n\n"
                          "Blocked path: ")
        + expandLeadingTilde(path)
        + QStringLiteral("\n\nOpen a cloud project (DUZIVE → Cloud Projects) to pull-to-temp, edit, and sync back "
                         "automatically.");
}

} // namespace CloudFirstPolicy
