#include "services/jobs/AgentWorkStatus.h"

#include "services/foundation/KeywordMatch.h"
#include "services/jobs/ParsedUserJob.h"

#include <QFileInfo>

QString AgentWorkStatus::subStatus(const QString& phase, const QString& detail,
                                   const std::optional<QString>& projectName, int buildAttempt)
{
    const QString p = phase.toLower();
    const QString d = detail.toLower();
    const QString name = ParsedUserJob::displayProjectName(projectName ? projectName : detail);
    const bool sourceFile = detail.endsWith(QLatin1String(".swift"));
    const QString fileName = QFileInfo(detail).fileName();

    if (KeywordMatch::containsAny(p, {"start", "pars", "plan", "blueprint"}))
        return QStringLiteral("Planning next moves…");
    if (p.contains(QLatin1String("read")) || d.contains(QLatin1String("reading")))
        return sourceFile ? QStringLiteral("Reading ") + fileName : QStringLiteral("Reading project files");
    if (KeywordMatch::containsAny(p, {"edit", "writ"}) || d.contains(QLatin1String("edit")))
        return sourceFile ? QStringLiteral("Editing ") + fileName : QStringLiteral("Editing project files");
    if (p.contains(QLatin1String("scaffold")))
        return QStringLiteral("Scaffolding project");
    if (p.contains(QLatin1String("sign")))
        return QStringLiteral("Fixing signing team");
    if (KeywordMatch::containsAny(p, {"build", "compil"})) {
        QString line = QStringLiteral("Building ") + name + QStringLiteral(" in Xcode");
        if (buildAttempt >= 1)
            line += QStringLiteral(" (attempt %1/3)").arg(buildAttempt);
        return line;
    }
    const bool worker = p.contains(QLatin1String("worker"));
    if (p.contains(QLatin1String("run")) && !worker)
        return QStringLiteral("Running app in Xcode");
    if (p.contains(QLatin1String("launch")) || (p.contains(QLatin1String("open")) && !worker))
        return QStringLiteral("Launching ") + name + QStringLiteral(".app");
    if (p.contains(QLatin1String("test")))
        return QStringLiteral("Running tests in Xcode");
    if (p.contains(QLatin1String("generat")) && p.contains(QLatin1String("image")))
        return QStringLiteral("Generating image");
    if (KeywordMatch::containsAny(p, {"worker", "hyper", "army"}))
        return QStringLiteral("Building Xcode project…");
    if (sourceFile)
        return QStringLiteral("Exploring ") + fileName;
    if (!detail.isEmpty())
        return detail;
    if (phase.isEmpty())
        return QStringLiteral("Planning next moves…");
    return phase + QStringLiteral("…");
}
