/*
 * Turns the argument list into one Request and carries it out, handing its text to the caller's
 * print function. parse looks at nothing but the arguments, so a mode is settled before any
 * service is touched; run then switches on the kind. The route test goes through routeTestLines,
 * which gets the check of the remote provider as a function, so the wait on the pool stays in this
 * tool's own helper. Status 0 is returned for every kind, so how a job went shows only in the
 * printed text.
 */
#include "app/CommandLineModes.h"

#include "platform/WorkPool.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/foundation/DocumentsLaunchGate.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PermissionWatcher.h"
#include "services/engine/runs/RouteDiagnostics.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/generation/RichProjectBootstrap.h"
#include "services/projects/ProjectFolderRepair.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QFileInfo>

namespace CommandLineModes {

namespace {

const QString kModesTrue = QStringLiteral("true");
const QString kModesFalse = QStringLiteral("false");

QString modesBool(bool value)
{
    return value ? kModesTrue : kModesFalse;
}

// Two blanks, the name padded to 18 characters, then "= ".
QString modesLabel(const char* name)
{
    return QStringLiteral("  ") + QString::fromLatin1(name).leftJustified(18, QLatin1Char(' ')) + QStringLiteral("= ");
}

// With `from` equal to the list's size the result is an empty string, not an error; parse relies
// on this when no words follow the root folder.
QString modesJoinedFrom(const QStringList& arguments, qsizetype from)
{
    return arguments.mid(from).join(QLatin1Char(' '));
}

// Read on the pool: there the remote provider's key may wait for the keyring, which the
// main thread never does (it would count a key not loaded yet as none).
bool modesFrontierActiveOnPool()
{
    return WorkPool::run([] { return FrontierModelStore::isActive(); }).result();
}

// The scaffolder's whole text goes out in a single print call, whatever it reports.
void modesWriteScaffold(const Request& request, const std::function<void(const QString&)>& print)
{
    print(ProjectScaffolder::scaffold(QStringLiteral("apple_app"), request.projectName, request.rootFolder,
                                      request.text)
              .text);
}

void modesScaffoldCanonical(const std::function<void(const QString&)>& print)
{
    DocumentsLaunchGate::primeIfNeeded();
    PermissionWatcher::start();
    DuziveInstallLayout::loadIfNeeded();
    const QString projectsRoot = ToolExecutor::defaultProjectsRoot();
    // Repair runs before the canonical projects are ensured, and nothing is printed until both are
    // done, so the repair lines come out first.
    QStringList lines = ProjectFolderRepair::repairBrokenFolders(projectsRoot);
    lines.append(RichProjectBootstrap::ensureCanonicalProjects(&modesFrontierActiveOnPool));
    for (const QString& line : lines)
        print(line);
}

} // namespace

QString sampleScaffoldContext()
{
    return QStringLiteral("browser norton antivirus calculator");
}

// The order of the tests is the precedence. "--scaffold-canonical --route-test hello" is a route
// test, because that flag is looked for earlier, wherever it stands. Only the first occurrence of
// a flag with values is considered.
Request parse(const QStringList& arguments)
{
    const qsizetype count = arguments.size();

    const qsizetype scaffoldAt = arguments.indexOf(QLatin1String(kWriteScaffold));
    if (scaffoldAt >= 0 && scaffoldAt + 2 < count) {
        QString context = modesJoinedFrom(arguments, scaffoldAt + 3);
        if (context.isEmpty())
            context = sampleScaffoldContext();
        return {Kind::writeScaffold, arguments.at(scaffoldAt + 1), arguments.at(scaffoldAt + 2), context};
    }

    const qsizetype routeAt = arguments.indexOf(QLatin1String(kRouteTest));
    // At least one word must follow. Everything behind the flag is prompt text, later flags
    // included: "--route-test --scaffold-canonical" tests the prompt "--scaffold-canonical".
    if (routeAt >= 0 && routeAt + 1 < count)
        return {Kind::routeTest, {}, {}, modesJoinedFrom(arguments, routeAt + 1)};

    if (arguments.contains(QLatin1String(kScaffoldCanonical)))
        return {Kind::scaffoldCanonical, {}, {}, {}};
    // A default Request has Kind::none, for which run prints nothing.
    return {};
}

// The name tests get the prompt as typed, because a proposed name may depend on its letter case;
// the router and the build-request test get the lower-case copy. frontierActive is called once for
// the last line and once more only if the aiDirectBuild chain gets that far, so it may be slow but
// must be callable repeatedly.
QStringList routeTestLines(const QString& prompt, const std::function<bool()>& frontierActive)
{
    const QString lower = prompt.toLower();

    const std::optional<QString> explicitName = ProjectNameSanitizer::explicitName(prompt);
    const bool wantsNewProject = ProjectNameSanitizer::userWantsNewProject(prompt);
    const bool looksLikeEdit = ProjectNameSanitizer::looksLikeExistingProjectEdit(prompt);
    const std::optional<QString> intended = ProjectNameSanitizer::intendedProjectPath(prompt, std::nullopt);
    // Only the last path component is shown: "/home/me/Notes" gives "Notes", and no intended path
    // gives "(nil)".
    const QString intendedFolder = intended ? QFileInfo(*intended).fileName() : QStringLiteral("(nil)");
    const ProjectNameSanitizer::Proposal proposal = ProjectNameSanitizer::propose(prompt, QStringLiteral("MyProject"));
    const bool directScaffold = LocalIntentRouter::looksLikeDirectScaffoldTask(lower);
    // Each test decides only when the ones before it let it through.
    const bool aiDirectBuild = ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower)
        && !LocalIntentRouter::looksLikeFixExistingProjectIntent(lower)
        && !LocalIntentRouter::looksLikeWebBrowserRepair(lower)
        && (frontierActive() || LocalOllamaStore::aiDirectBuild());

    // The prompt line and eight labelled ones, in a fixed order. The longest label has 15
    // characters, so padding to 18 keeps the equals signs in one column.
    return {
        QStringLiteral("PROMPT: ") + prompt,
        modesLabel("explicitName") + explicitName.value_or(QStringLiteral("(none)")),
        modesLabel("wantsNewProject") + modesBool(wantsNewProject),
        modesLabel("looksLikeEdit") + modesBool(looksLikeEdit),
        modesLabel("intendedFolder") + intendedFolder,
        modesLabel("proposedName") + proposal.name + QStringLiteral(" (ask=") + modesBool(proposal.needsName)
            + QLatin1Char(')'),
        modesLabel("directScaffold") + modesBool(directScaffold),
        modesLabel("aiDirectBuild") + modesBool(aiDirectBuild),
        modesLabel("frontierActive") + modesBool(frontierActive()),
    };
}

int run(const Request& request, const std::function<void(const QString& line)>& print)
{
    // No window exists and none will: this one-shot tool may do its file work on its
    // only thread.
    switch (request.kind) {
    case Kind::writeScaffold:
        modesWriteScaffold(request, print);
        break;
    case Kind::routeTest:
        // The pool version of the check is passed because run is on the main thread, which must
        // not read the provider's key itself.
        for (const QString& line : routeTestLines(request.text, &modesFrontierActiveOnPool))
            print(line);
        // What the run would decide by, as the preparation reads it (no folder here).
        print(QStringLiteral("READING:"));
        for (const QString& line : RouteDiagnostics::readingLines(RequestReading::read(request.text, std::nullopt)))
            print(line);
        break;
    case Kind::scaffoldCanonical:
        modesScaffoldCanonical(print);
        break;
    case Kind::none:
        break;
    }
    return 0;
}

} // namespace CommandLineModes
