#include "services/projects/ProjectNameSanitizer.h"

namespace ProjectNameSanitizer {

const QSet<QString>& commandOnlyNames()
{
    static const QSet<QString> names{
        QStringLiteral("run"),        QStringLiteral("it"),         QStringLiteral("stop"),
        QStringLiteral("build"),      QStringLiteral("launch"),     QStringLiteral("start"),
        QStringLiteral("open"),       QStringLiteral("test"),       QStringLiteral("go"),
        QStringLiteral("runit"),      QStringLiteral("launchit"),   QStringLiteral("startit"),
        QStringLiteral("runapp"),     QStringLiteral("launchapp"),  QStringLiteral("startapp"),
        QStringLiteral("hitrun"),     QStringLiteral("productrun"), QStringLiteral("justrun"),
        QStringLiteral("justlaunch"),
    };
    return names;
}

bool isCommandOnlyName(const QString& name)
{
    QString reduced;
    for (const QChar c : name.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            reduced.append(c);
    }
    if (reduced.isEmpty() || commandOnlyNames().contains(reduced))
        return true;
    if (reduced.startsWith(QLatin1String("run")) && reduced.size() < 9)
        return true;
    return reduced.startsWith(QLatin1String("launch")) && reduced.size() < 11;
}

} // namespace ProjectNameSanitizer
