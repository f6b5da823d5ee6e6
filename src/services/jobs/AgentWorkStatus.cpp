/*
 * Turns what a running task is doing into one short line, by two routes: subStatus matches words
 * in a free-text phase and detail, while subStatusForTool starts from the kind of status a tool
 * declares. Both word an Xcode build through workStatusBuildLine, so it reads alike whichever
 * route reports it. runsXcodeBuild applies the same command check as the tool route, so the two
 * agree on what counts as a build. Nothing is kept between calls; the build attempt and the last
 * error come from the caller.
 */
#include "services/jobs/AgentWorkStatus.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/JobProgress.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/tools/ToolPresentation.h"

#include <QFileInfo>

namespace {

// An attempt below 1 leaves the suffix off; attempt 2 of Foo reads "Building Foo in Xcode (attempt
// 2/3)". The 3 is fixed text, not taken from a setting.
QString workStatusBuildLine(const QString& name, int buildAttempt)
{
    QString line = QStringLiteral("Building ") + name + QStringLiteral(" in Xcode");
    if (buildAttempt >= 1)
        line += QStringLiteral(" (attempt %1/3)").arg(buildAttempt);
    return line;
}

// A missing or non-string command counts as no build. The word may stand anywhere, so "cd App &&
// xcodebuild test" matches.
bool commandRunsXcodebuild(const QJsonObject& args)
{
    const QJsonValue command = args.value(QLatin1String("command"));
    return command.isString() && command.toString().toLower().contains(QLatin1String("xcodebuild"));
}

} // namespace

QString AgentWorkStatus::subStatus(const QString& phase, const QString& detail,
                                   const std::optional<QString>& projectName, int buildAttempt)
{
    const QString p = phase.toLower();
    const QString d = detail.toLower();
    const QString name = ParsedUserJob::displayProjectName(projectName ? projectName : detail);
    // Tested on the detail as given, not on its lower-cased copy, so only a lower-case ".swift"
    // counts.
    const bool sourceFile = detail.endsWith(QLatin1String(".swift"));
    const QString fileName = QFileInfo(detail).fileName();

    // The first match wins, so the order of these tests decides phases that fit several: "build
    // tests" gives the build line, because "build" is tried before "test".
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
    if (KeywordMatch::containsAny(p, {"build", "compil"}))
        return workStatusBuildLine(name, buildAttempt);
    // A worker phase must not claim that the app runs or opens: "worker running" passes over both
    // lines and ends at the Xcode project line further down. "launch" has no such exception.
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
    // No phase word has matched from here on: a Swift file is named, any other detail is shown as
    // it is, and the phase itself serves only when the detail is empty.
    if (sourceFile)
        return QStringLiteral("Exploring ") + fileName;
    if (!detail.isEmpty())
        return detail;
    if (phase.isEmpty())
        return QStringLiteral("Planning next moves…");
    return phase + QStringLiteral("…");
}

QString AgentWorkStatus::subStatusForTool(const QString& name, const QJsonObject& args,
                                          const std::optional<QString>& projectRoot,
                                          const std::optional<ParsedUserJob>& parsedJob, int buildAttempt,
                                          const std::optional<QString>& lastBuildError)
{
    const QJsonValue pathValue = args.value(QLatin1String("path"));
    const std::optional<QString> path = pathValue.isString()
        ? std::optional<QString>(WorkspaceBoundaryGuard::normalizeWorkspacePath(pathValue.toString()))
        : std::nullopt;

    QString proj;
    if (parsedJob) {
        proj = parsedJob->workerProjectTitle();
    } else {
        // The last component of the chosen path names the project: "/work/Foo" hands "Foo" to
        // displayProjectName. With neither a path nor a root it is handed no value.
        const std::optional<QString> folder = path
            ? path
            : (projectRoot ? std::optional<QString>(WorkspaceBoundaryGuard::normalizeWorkspacePath(*projectRoot))
                           : std::nullopt);
        proj = ParsedUserJob::displayProjectName(folder ? std::optional<QString>(PathText::lastComponent(*folder))
                                                        : std::nullopt);
    }
    const ToolPresentation presentation = presentationOfTool(name);
    switch (presentation.jobStatus) {
    case ToolJobStatus::building:
        return workStatusBuildLine(proj, buildAttempt);
    case ToolJobStatus::launching:
        return QStringLiteral("Launching ") + proj + QStringLiteral(".app");
    case ToolJobStatus::openingInXcode:
        return QStringLiteral("Opening ") + proj + QStringLiteral(" in Xcode");
    case ToolJobStatus::scaffolding:
        return QStringLiteral("Scaffolding ") + proj;
    case ToolJobStatus::searching:
        return QStringLiteral("Searching ") + proj;
    case ToolJobStatus::runningCommand:
        return commandRunsXcodebuild(args) ? workStatusBuildLine(proj, buildAttempt) : QStringLiteral("Running command");
    case ToolJobStatus::diagnosingBuild:
        return buildDiagnosisLine(lastBuildError);
    case ToolJobStatus::own:
        break;
    }
    // The other tools say it in their own words, else by their progress label.
    const ToolWording& status = presentation.liveStatus;
    return status ? status(name, args) : JobProgress::toolLabel(name);
}

bool AgentWorkStatus::runsXcodeBuild(const QString& name, const QJsonObject& args)
{
    // Launching and opening in Xcode fall to the default, and so does a new status until it is
    // listed here.
    switch (presentationOfTool(name).jobStatus) {
    case ToolJobStatus::building:
        return true;
    case ToolJobStatus::runningCommand:
        return commandRunsXcodebuild(args);
    default:
        return false;
    }
}

QString AgentWorkStatus::buildDiagnosisLine(const std::optional<QString>& lastBuildError)
{
    // An empty error is treated like an absent one, so the line never ends in a bare colon.
    if (!lastBuildError || lastBuildError->isEmpty())
        return QStringLiteral("Diagnosing build log");
    return QStringLiteral("Fixing build error: ") + Text::prefix(*lastBuildError, 72);
}
