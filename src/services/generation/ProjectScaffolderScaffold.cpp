// The scaffolder's entry: the kind table, the project and folder names, and the writers of
// generated and template projects with their reports.

#include "services/generation/ProjectScaffolder.h"

#include "platform/PathText.h"
#include "platform/ServiceRegistry.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/MinimalXcodeBootstrap.h"
#include "services/generation/ProjectScaffolderGenerators.h"
#include "services/generation/ProjectScaffolderWriter.h"
#include "services/generation/ScaffoldTemplatePolicy.h"
#include "services/generation/VoiceRecorderProTemplate.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace ProjectScaffolder {

namespace {

// Turns a requested type, name and context into a project folder, a registry record and a report.
// scaffold settles the name, then the kind, then checks the workspace boundary, and only after
// that creates the folder and hands over to a writer. Apple projects go through a choice of
// template and end in scaffoldRichTemplate, the voice recorder has its own writer, mac_orvane runs
// a Python script, and the remaining kinds use scaffoldGenerated. The enum links the name table to
// the switch in scaffold, so a new kind needs a row in one and a case in the other.
enum class ScaffoldKind { voiceRecorder, macOrvane, apple, ios, pythonServer, cpp, arduino, html, shell, drone };

// Expects the type in lower case with underscores for spaces, as scaffold prepares it. Names must
// match in full: "swift_app" is an Apple project, while "swift" alone gives nullopt.
std::optional<ScaffoldKind> scaffoldKindOf(const QString& normalized)
{
    // The initializer_list does not own its names. They stay valid because the rows are
    // brace-initialised static objects, so a row should not be built from a temporary list at run
    // time.
    struct Row {
        ScaffoldKind kind;
        std::initializer_list<const char*> names;
    };
    // Tested in this order; the first match wins.
    static const Row rows[] = {
        {ScaffoldKind::voiceRecorder, {"voice_recorder_pro", "voicerecorder_pro", "voicerecorder-pro"}},
        {ScaffoldKind::macOrvane, {"mac_orvane", "macos_orvane", "orvane_mac"}},
        {ScaffoldKind::apple, {"apple_app", "swift_app", "mac_app", "swiftui_app"}},
        {ScaffoldKind::ios, {"ios_app"}},
        {ScaffoldKind::pythonServer,
         {"python_server", "fastapi_server", "linux_server", "belmora_server", "web_server", "admin_panel"}},
        {ScaffoldKind::cpp, {"cpp_app", "cpp", "c++"}},
        {ScaffoldKind::arduino, {"arduino", "ino", "arduino_sketch"}},
        {ScaffoldKind::html, {"html_site", "website", "html"}},
        {ScaffoldKind::shell, {"shell_script", "deploy", "sh", "bash"}},
        {ScaffoldKind::drone, {"drone_server", "vodozev_server"}},
    };
    for (const Row& row : rows) {
        if (std::any_of(row.names.begin(), row.names.end(),
                        [&](const char* name) { return normalized == QLatin1String(name); }))
            return row.kind;
    }
    return std::nullopt;
}

// "My App 2.0!" becomes "MyApp20". Dots and slashes are dropped, so the result is a single folder
// name and cannot step into another directory. A name written wholly in another script becomes
// empty, which the caller has to reject.
QString scaffoldFolderName(const QString& projectName)
{
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_-]"));
    QString folder = projectName;
    folder.remove(QLatin1Char(' '));
    return folder.remove(notAllowed);
}

// The generator kinds' writer: files, a registry record, the report.
ToolResult scaffoldGenerated(const QString& folder, const QString& folderName, const QString& projectName,
                          const QString& kind, const ProjectFileSet& files)
{
    // The record is made only after the files are written, so a failed write returns its error
    // without registering a project.
    const ProjectScaffolderWriter::Outcome outcome = ProjectScaffolderWriter::writeFiles(folder, files);
    if (outcome.error)
        return ToolResult::failure(*outcome.error);
    ProjectScaffolderWriter::recordProject(folderName, folder, kind, false);
    return ToolResult::success(QStringLiteral("✅ Scaffolded ") + kind + QStringLiteral(" '") + projectName + QStringLiteral("' → ") + folder
        + QStringLiteral("\n\n") + ProjectScaffolderWriter::fileListText(outcome.written)
        + QStringLiteral("\n\nNext: use build_project or run_terminal to compile/run."));
}

ToolResult scaffoldMacOrvane(const QString& folder, const QString& folderName, const QString& projectName,
                          const QString& kind, const CancelToken* cancel)
{
    const QString sourceRoot = DuziveInstallLayout::sourceRoot();
    const QString script = PathText::join(sourceRoot, QStringLiteral("scripts/generate_duzive_mac_orvane.py"));
    // Both paths are quoted because either may contain spaces, which the shell would split into
    // separate arguments. The command runs from the source root, and its output is copied into the
    // report.
    const QString output = ToolExecutor::runTerminal(
        QStringLiteral("python3 ") + Shell::quote(script) + QLatin1Char(' ') + Shell::quote(folder), sourceRoot, cancel);
    ProjectScaffolderWriter::recordProject(folderName, folder, kind, false);
    return ToolResult::success(QStringLiteral("✅ Scaffolded mac_orvane '") + projectName + QStringLiteral("' → ") + folder
        + QStringLiteral("\n\n") + output
        + QStringLiteral("\n\nDUZIVE Orvane: auto-join 001.001 · typo channels · TX/RX caller ID · PTT · chat")
        + QStringLiteral("\nNext: `cd \"") + folder + QStringLiteral("\" && bash build.sh`"));
}

// Whether a request is served by a built-in template before any model writes code.
// A folder named after a template (the canonical samples, "BitTorrentClient") is such a
// request too, unless a remote model is set to write the app.
bool prefersTemplateFirst(const QString& key)
{
    // The registry may hold no policy, and a policy may leave its callback unset, so both are
    // tested before the call. Either gap means no preference.
    const std::shared_ptr<ScaffoldTemplatePolicy> policy = ServiceRegistry::get<ScaffoldTemplatePolicy>();
    return policy && policy->prefersTemplateFirst && policy->prefersTemplateFirst(key);
}

// The policy's preference settles the matter first. Failing that, a folder name that selects a
// template is enough unless a remote model is active: "BitTorrentClient" with no policy registered
// gives true, and with remoteModelActive returning true it gives false.
bool templateFirst(const QString& key, bool nameSelectsTemplate)
{
    if (prefersTemplateFirst(key))
        return true;
    const std::shared_ptr<ScaffoldTemplatePolicy> policy = ServiceRegistry::get<ScaffoldTemplatePolicy>();
    return nameSelectsTemplate && !(policy && policy->remoteModelActive && policy->remoteModelActive());
}

// Tries the template for the folder name, then the keywords of the context, then, for a shell
// folder, the whole request, and ends with a minimal project. The isShell flag must be worked out
// before the folder is created, because an existing folder is judged by its content.
ToolResult scaffoldApple(const QString& folder, const QString& folderName, const QString& projectName,
                      const QString& promptContext, const QString& requestText, bool isShell)
{
    // The type is fixed, so a project requested as swift_app or mac_app is still recorded and
    // reported as apple_app.
    const auto write = [&](const ProjectFileSet& files) {
        return scaffoldRichTemplate(folder, folderName, projectName, files, QStringLiteral("apple_app"));
    };
    const std::optional<ProjectFileSet> named = richTemplateFiles(folderName, projectName);
    const QString key = (folderName + QLatin1Char(' ') + projectName + QLatin1Char(' ') + promptContext).toLower();
    if (templateFirst(key, named.has_value())) {
        // The folder name beats the keywords here. If neither gives a template, control falls
        // through to the steps below, even though a template was preferred.
        if (named)
            return write(*named);
        if (const std::optional<ProjectFileSet> files = richTemplateFromKeywords(folderName, projectName, promptContext))
            return write(*files);
    }
    // Only a folder without an implemented app is given a template for the whole request.
    const QString requestKey = (folderName + QLatin1Char(' ') + projectName + QLatin1Char(' ') + requestText).toLower();
    // requestText still holds the name as it was given, so words lost when a project name was
    // proposed count again. For the name "make a moon flight app" with no context, "moon" and
    // "flight" are still found. Keywords go before the folder name this time, since the whole
    // request is being judged.
    if (isShell && prefersTemplateFirst(requestKey)) {
        if (const std::optional<ProjectFileSet> files = richTemplateFromKeywords(folderName, projectName, requestText))
            return write(*files);
        if (named)
            return write(*named);
    }
    // Reached when no template was preferred or none matched, so an Apple request always has some
    // file set to write.
    return write(MinimalXcodeBootstrap::files(folderName, projectName));
}

} // namespace

ToolResult scaffoldRichTemplate(const QString& into, const QString& slug, const QString& display,
                             const ProjectFileSet& files, const QString& type)
{
    Q_UNUSED(slug);
    const ProjectScaffolderWriter::Outcome outcome = ProjectScaffolderWriter::writeFiles(into, files);
    if (outcome.error)
        return ToolResult::failure(*outcome.error);
    const QString buildScript = PathText::join(into, QStringLiteral("build.sh"));
    // A template need not bring a build script. setPermissions replaces the whole set of rights,
    // so reading and writing are listed along with executing; the result is rwxr-xr-x.
    if (QFileInfo::exists(buildScript))
        QFile::setPermissions(buildScript, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                               | QFileDevice::ReadOther | QFileDevice::ExeOther);
    ProjectScaffolderWriter::recordSubProject(into, type);
    return ToolResult::success(QStringLiteral("✅ Scaffolded ") + type + QStringLiteral(" '") + display + QStringLiteral("' → ") + into
        + QStringLiteral("\n\n") + ProjectScaffolderWriter::fileListText(outcome.written)
        + QStringLiteral("\n\nNext: bash build.sh or build_project apple_app"));
}

// Unlike scaffoldRichTemplate this leaves file permissions alone; the suggested "bash build.sh"
// does not need the executable bit.
ToolResult scaffoldVoiceRecorderPro(const QString& into, const QString& slug, const QString& display,
                                 const ProjectFileSet& files)
{
    Q_UNUSED(slug);
    const ProjectScaffolderWriter::Outcome outcome = ProjectScaffolderWriter::writeFiles(into, files);
    if (outcome.error)
        return ToolResult::failure(*outcome.error);
    ProjectScaffolderWriter::recordSubProject(into, QStringLiteral("voice_recorder_pro"));
    return ToolResult::success(QStringLiteral("✅ Scaffolded VoiceRecorder-Pro sub-project '") + display + QStringLiteral("' → ") + into
        + QStringLiteral("\n\n") + ProjectScaffolderWriter::fileListText(outcome.written)
        + QStringLiteral("\n\nNext: Run from Canvas (▶ Run) or bash build.sh"));
}

ToolResult scaffold(const QString& type, const QString& name, const QString& root, const QString& promptContext,
                 const CancelToken* cancel)
{
    // "Mac App" becomes "mac_app". Hyphens are kept, which is why the table also lists
    // "voicerecorder-pro".
    const QString kind = type.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    // A context that only repeats the name (the scaffold tool passes the name when it has
    // no other context) would otherwise double it in the proposed name.
    const bool contextRepeatsName = Text::trimmed(promptContext).compare(Text::trimmed(name), Qt::CaseInsensitive) == 0;
    // The name "Radio" with the context " radio" stays "Radio"; with the context "with chat" it
    // becomes "Radio with chat".
    const QString requestText
        = promptContext.isEmpty() || contextRepeatsName ? name : name + QLatin1Char(' ') + promptContext;
    // A name that is already a clean project name is the one its caller chose (the tool and
    // the create route propose it first); proposing again would re-case it and move the
    // project away from the folder the caller expects.
    static const QRegularExpression cleanName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // The pattern alone is not enough, because a single clean word can still be one the sanitizer
    // counts as broken or as a bare command. "My App" fails the pattern through its space and goes
    // to propose.
    const bool chosen = cleanName.match(name).hasMatch() && !ProjectNameSanitizer::isBrokenFolderName(name)
        && !ProjectNameSanitizer::isCommandOnlyName(name);
    const QString projectName
        = chosen ? name : ProjectNameSanitizer::propose(requestText, QStringLiteral("MyProject")).name;
    const QString folderName = scaffoldFolderName(projectName);
    // Checked again after stripping, since removing characters can empty a name or spoil it. An
    // empty folder name would otherwise point at the workspace root itself.
    if (folderName.isEmpty() || ProjectNameSanitizer::isBrokenFolderName(folderName))
        return ToolResult::failure(QStringLiteral("Error: invalid project name — use a short professional name (e.g. "
                                                  "Orvane, RovevovovareRurEvirori), not the full chat message."));

    // The folder is made only for a kind that writes into it, so a refusal leaves nothing.
    const std::optional<ScaffoldKind> known = scaffoldKindOf(kind);
    if (!known)
        return ToolResult::failure(
            QStringLiteral("Error: unknown project_type '") + type
            + QStringLiteral("'. Use: apple_app, mac_orvane, ios_app, python_server, cpp_app, arduino, html_site, "
                             "shell_script, admin_panel"));

    const QString base = WorkspaceBoundaryGuard::normalizeWorkspacePath(root);
    // This kind always writes to VoiceRecorderPro under the root, whatever name was given; the
    // name serves only as the title. A second request therefore lands in the same folder. It
    // returns before the shared checks below, so it needs its own boundary check ahead of mkpath.
    if (*known == ScaffoldKind::voiceRecorder) {
        const QString into = PathText::join(base, QStringLiteral("VoiceRecorderPro"));
        if (WorkspaceBoundaryGuard::isOutsideWorkspace(into))
            return ToolResult::failure(QStringLiteral("Error: ") + WorkspaceBoundaryGuard::blockWriteMessage(into));
        QDir().mkpath(into);
        return scaffoldVoiceRecorderPro(into, QStringLiteral("VoiceRecorderPro"), projectName,
                                        VoiceRecorderProTemplate::files(QStringLiteral("VoiceRecorderPro"), projectName));
    }

    const QString folder = PathText::join(base, folderName);
    // Must stay ahead of mkpath, so that a refused path leaves no directory behind.
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(folder))
        return ToolResult::failure(QStringLiteral("Error: ") + WorkspaceBoundaryGuard::blockWriteMessage(folder));
    // Judged before the folder exists: a new folder is a shell, a folder holding an
    // implemented app is not.
    const bool isShell = !QFileInfo(folder).isDir() || ProjectNameSanitizer::isShellAppContent(folder);
    // mkpath also succeeds when the directory already exists, so scaffolding into an existing
    // project passes. It fails when a plain file has the name, and the message tells that case
    // from other failures.
    if (!QDir().mkpath(folder))
        return ToolResult::failure(QStringLiteral("Error: ")
                                   + (QFileInfo::exists(folder) ? QStringLiteral("a file is in the way of ")
                                                                : QStringLiteral("could not create "))
                                   + folder);

    // There is no default case, so compilers that check enum switches can warn when a new kind is
    // not handled.
    switch (*known) {
    // Already returned above; the case is listed to keep the switch complete.
    case ScaffoldKind::voiceRecorder:
        break;
    case ScaffoldKind::macOrvane:
        return scaffoldMacOrvane(folder, folderName, projectName, kind, cancel);
    case ScaffoldKind::apple:
        return scaffoldApple(folder, folderName, projectName, promptContext, requestText, isShell);
    // The last argument is true when the folder name contains "orvane" in any case, so
    // "MyOrvaneRadio" counts too.
    case ScaffoldKind::ios:
        return scaffoldGenerated(folder, folderName, projectName, QStringLiteral("ios_app"),
                                 iosApp(folderName, projectName, folderName.toLower().contains(QLatin1String("orvane"))));
    // Of the names in this row only "admin_panel" contains "admin", so the flag is true for it
    // alone. The server is given the name as requested, while folder and report use the cleaned
    // one.
    case ScaffoldKind::pythonServer:
        return scaffoldGenerated(folder, folderName, projectName, kind,
                                 fastapiServer(name, kind.contains(QLatin1String("admin"))));
    case ScaffoldKind::cpp:
        return scaffoldGenerated(folder, folderName, projectName, kind, cppCMake(folderName));
    case ScaffoldKind::arduino:
        return scaffoldGenerated(folder, folderName, projectName, kind, arduinoSketch(folderName));
    case ScaffoldKind::html:
        return scaffoldGenerated(folder, folderName, projectName, kind, htmlSite(name));
    case ScaffoldKind::shell:
        return scaffoldGenerated(folder, folderName, projectName, kind, shellDeploy(folderName, name));
    // Reuses the server generator with a fixed title and the same flag that admin_panel sets, then
    // appends the drive route. The requested name affects only the folder, the record and the
    // report.
    case ScaffoldKind::drone: {
        ProjectFileSet files = fastapiServer(QStringLiteral("Vodozev Drone Server"), true);
        files.append(droneDriveRoute());
        return scaffoldGenerated(folder, folderName, projectName, kind, files);
    }
    }
    // Only the voice recorder's break leads here, and that kind has returned earlier; the line
    // gives the function a result on each path.
    return ToolResult::failure(QStringLiteral("Error: unknown project_type '") + type + QLatin1Char('\''));
}

} // namespace ProjectScaffolder
