#include "services/jobs/ParsedUserJob.h"

#include "services/xcode/AppLaunchToolHandlers.h"
#include "services/projects/ProjectToolDeclarations.h"

#include <QFileInfo>

// The plan a parsed job shows and the run's plan check reads.

namespace {

using PlanAction = ParsedUserJob::PrimaryAction;
using PlanOnComplete = ParsedUserJob::OnCompleteAction;

} // namespace

QString ParsedUserJob::keySourceFileStep(const std::optional<QString>& projectPath)
{
    return QStringLiteral("Read ") + keySourceFileNames(projectPath).join(QStringLiteral(", "))
        + QStringLiteral(" (if present)");
}

QStringList ParsedUserJob::planSteps() const
{
    const bool hasTarget = targetProject.kind != TargetProject::Kind::autoDiscover;
    const std::optional<QString> targetPath = hasTarget ? std::optional<QString>(targetProject.path) : std::nullopt;
    const QString lastComponent = hasTarget ? QFileInfo(targetProject.path).fileName() : QString();
    const auto asks = [this](PlanOnComplete action) { return onComplete.contains(action); };
    const QString openProject = QStringLiteral("open project");

    QStringList steps;
    switch (primaryAction) {
    case PlanAction::addFeature:
    case PlanAction::fix:
        steps.append(keySourceFileStep(targetPath));
        steps.append(QStringLiteral("edit_file — ")
                     + (featureDescription.isEmpty() ? QStringLiteral("apply the requested change") : featureDescription));
        steps.append(hasTarget ? QStringLiteral("build_project apple_app at ") + targetProject.path : openProject);
        if (asks(PlanOnComplete::launchApp))
            steps.append(QStringLiteral("launch_mac_app — run the built .app (not just Xcode)"));
        if (asks(PlanOnComplete::openXcode))
            steps.append(hasTarget ? QStringLiteral("open_xcode on ") + lastComponent : openProject);
        if (asks(PlanOnComplete::xcodeRun))
            steps.append(QStringLiteral("xcode_run — Product → Run (fix signing if needed)"));
        if (asks(PlanOnComplete::openCanvas))
            steps.append(QStringLiteral("Open edited file in Code Canvas"));
        break;
    case PlanAction::build:
        steps.append(QStringLiteral("build_project on ") + (hasTarget ? lastComponent : openProject));
        if (asks(PlanOnComplete::launchApp))
            steps.append(QString(AppLaunchTools::launchMacApp));
        if (asks(PlanOnComplete::openXcode))
            steps.append(QString(ProjectTools::openXcode));
        if (asks(PlanOnComplete::xcodeRun))
            steps.append(QString(ProjectTools::xcodeRun));
        break;
    case PlanAction::scaffold:
        steps.append(QStringLiteral("scaffold_project apple_app"));
        steps.append(QString(ProjectTools::buildProject));
        steps.append(asks(PlanOnComplete::openXcode) ? QString(ProjectTools::openXcode) : QStringLiteral("open project folder"));
        break;
    default:
        steps = {QStringLiteral("Analyze request"), QStringLiteral("Run the minimum tools needed"),
                 QStringLiteral("Report result to user")};
        break;
    }
    return steps;
}
