#include "services/foundation/StudioHomePath.h"

#include "platform/PlatformPaths.h"
#include "platform/PathText.h"

namespace StudioHomePath {

QString join(const QString& component)
{
    QString rest = component;
    if (rest.startsWith(QLatin1String("~/")))
        rest.remove(0, 2);
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    QString home = PlatformPaths::home();
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    if (rest.isEmpty())
        return home;
    return home == QLatin1String("/") ? home + rest : home + u'/' + rest;
}

bool isUnderHome(const QString& path, const QString& folder)
{
    if (path.isEmpty())
        return false;
    QString candidate = path;
    if (candidate.startsWith(u'~'))
        candidate = join(candidate.mid(1));
    return PathText::liesUnder(candidate, join(folder));
}

bool looksLikePersonalFolderPath(const QString& path)
{
    const QString lower = path.toLower();
    for (const char* prefix : {"~/desktop", "~/downloads", "~/documents"}) {
        if (lower.startsWith(QLatin1String(prefix)))
            return true;
    }
    for (const char* inside : {"/desktop/", "/downloads/", "/documents/"}) {
        if (lower.contains(QLatin1String(inside)))
            return true;
    }
    for (const char* folder : {"Desktop", "Downloads", "Documents"}) {
        if (isUnderHome(path, QLatin1String(folder)))
            return true;
    }
    return false;
}

} // namespace StudioHomePath
