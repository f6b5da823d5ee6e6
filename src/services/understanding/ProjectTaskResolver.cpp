#include "services/understanding/ProjectTaskResolver.h"

#include "services/foundation/KeywordMatch.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/ScaffoldedProject.h"

#include <QFileInfo>
#include <QStringList>

namespace ProjectTaskResolver {

namespace {
constexpr qsizetype kListedProjects = 20;
} // namespace

bool looksLikeRerun(const QString& lower)
{
    return KeywordMatch::containsAny(lower,
                                     {"run again", "run it again", "try again", "rebuild", "build again", "hit run again"});
}

bool looksLikeListProjects(const QString& lower)
{
    return KeywordMatch::containsAny(
        lower, {"list all projects", "list projects", "show all projects", "show my projects", "what projects",
                "which projects", "my projects", "all projects", "list repositories", "show repositories",
                "my repositories", "all repositories", "what repos", "which repos", "show repos", "list repos"});
}

QString formatProjectList(const QList<ScaffoldedProject>& projects)
{
    if (projects.isEmpty())
        return QStringLiteral("No projects in registry yet. Say **build me a calculator** or refresh Projects in the sidebar.");
    QStringList lines{QStringLiteral("**Your projects** (%1):").arg(projects.size())};
    for (qsizetype i = 0; i < projects.size() && i < kListedProjects; ++i) {
        const ScaffoldedProject& project = projects.at(i);
        const QString mark = QFileInfo::exists(project.path) ? QStringLiteral("✓") : QStringLiteral("missing");
        lines.append(QStringLiteral("%1. **%2** — `%3` [%4]").arg(i + 1).arg(project.name, project.path, mark));
    }
    if (projects.size() > kListedProjects)
        lines.append(QStringLiteral("… and %1 more").arg(projects.size() - kListedProjects));
    lines.append(QStringLiteral(
        "\nSay **switch to Calculator** or **work on RovevovovareRurEvirori** to change active project."));
    return lines.join(QLatin1Char('\n'));
}

QString formatProjectList() { return formatProjectList(ProjectRegistry::shared().projects()); }

} // namespace ProjectTaskResolver
