#include "services/devtools/AgentSystemAuditService.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

namespace AgentSystemAuditService {

namespace {

struct SystemAuditCheck {
    QString feature;
    bool passed = false;
    QString detail;
    QString nextStep; // what to do when it failed
};

SystemAuditCheck systemAuditFolderCheck(const QString& feature, const QString& path, const QString& nextStep)
{
    const QFileInfo info(path);
    const bool ok = info.isDir();
    return {feature, ok, ok ? path : path + QStringLiteral(" is missing"), nextStep};
}

// The checks read only the disk.
QList<SystemAuditCheck> systemAuditChecks(const std::optional<QString>& projectRoot)
{
    QList<SystemAuditCheck> checks;
    const bool usable = DuziveInstallLayout::isUsable();
    checks.append({QStringLiteral("Install layout"), usable,
                   usable ? DuziveInstallLayout::rootPath() : QStringLiteral("no usable install layout"),
                   QStringLiteral("Run the installer again to set up the DUZIVE folder.")});
    checks.append(systemAuditFolderCheck(QStringLiteral("Projects folder"), DuziveInstallLayout::projectsRoot(),
                                         QStringLiteral("Create the projects folder or choose another install.")));
    checks.append(systemAuditFolderCheck(QStringLiteral("Audit log folder"), QFileInfo(TaskAuditLog::filePath()).path(),
                                         QStringLiteral("Make the logs folder writable.")));
    if (projectRoot && !projectRoot->isEmpty()) {
        checks.append(systemAuditFolderCheck(QStringLiteral("Project folder"),
                                             WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectRoot),
                                             QStringLiteral("Open an existing project folder.")));
    }
    return checks;
}

QString systemAuditCell(QString text)
{
    return text.replace(QLatin1Char('|'), QStringLiteral("\\|")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Reports each check through the callbacks and sums them up as the report.
QString systemAuditReport(const QList<SystemAuditCheck>& checks, const FeedCallback& onFeed,
                          const ThoughtCallback& onThought)
{
    QStringList lines{QStringLiteral("| Feature | Status | Detail |"), QStringLiteral("|---|---|---|")};
    QStringList nextSteps;
    for (const SystemAuditCheck& check : checks) {
        const QString status = check.passed ? QStringLiteral("✅") : QStringLiteral("❌");
        if (onFeed)
            onFeed(check.passed ? LiveActivityFeedKind::audit : LiveActivityFeedKind::failure, check.feature,
                   check.detail);
        if (onThought)
            onThought(status + QLatin1Char(' ') + check.feature + QStringLiteral(" — ") + check.detail);
        lines.append(QStringLiteral("| ") + systemAuditCell(check.feature) + QStringLiteral(" | ") + status
                     + QStringLiteral(" | ") + systemAuditCell(check.detail) + QStringLiteral(" |"));
        if (!check.passed)
            nextSteps.append(QStringLiteral("- ") + check.feature + QStringLiteral(": ") + check.nextStep);
    }
    if (nextSteps.isEmpty())
        nextSteps.append(QStringLiteral("- Nothing to do: every check passed."));
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n**Next steps**\n") + nextSteps.join(QLatin1Char('\n'));
}

} // namespace

QString run(const std::optional<QString>& projectRoot, const FeedCallback& onFeed, const ThoughtCallback& onThought)
{
    return systemAuditReport(systemAuditChecks(projectRoot), onFeed, onThought);
}

} // namespace AgentSystemAuditService
