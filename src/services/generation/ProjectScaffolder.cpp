#include "services/generation/ProjectScaffolder.h"

#include "platform/PathText.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/generation/BuildToolPresence.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/XcodeProjectNames.h"

#include "platform/Shell.h"

#include <QFileInfo>
#include <algorithm>

namespace ProjectScaffolder {

namespace {

bool isDirectory(const QString& path)
{
    return QFileInfo(path).isDir();
}

ToolExecutor::TerminalRun runIn(const QString& command, const QString& folder, const CancelToken* cancel)
{
    return ToolExecutor::runTerminalWithStatus(command, folder, cancel);
}

// A build command that ran: the call succeeded whatever the build did; the build
// succeeded when its command exited with status zero and its compiler reported no
// "error:" (a build piped through "tail" exits with tail's status).
ToolResult finished(ToolExecutor::TerminalRun run, const QString& folder)
{
    if (run.result.ok) {
        const bool succeeded = run.exitedZero && !run.result.text.toLower().contains(QLatin1String("error:"));
        run.result.effects.append(ToolEffects::BuildFinished{folder, succeeded});
    }
    return run.result;
}

// A build that cannot run on this system: the call did what it could, the build is
// "not built here", and the reason is said in plain words.
ToolResult notBuiltHere(const QString& folder, const QString& reason, const QString& output = QString())
{
    QString text = QStringLiteral("⚠️ Not built here: ") + reason + QLatin1Char('.');
    if (!output.trimmed().isEmpty())
        text += QLatin1Char('\n') + output.trimmed();
    return ToolResult::success(text, {ToolEffects::BuildFinished{folder, false, reason}});
}

// A Python project: the code is compiled to byte code (what decides whether it is
// sound), then, when it names dependencies, they are installed and its app imported.
// Dependencies that cannot be fetched (no network) leave it "not built here"; code that
// does not compile, or an app that does not import once installed, is a failed build.
ToolResult pythonBuild(const QString& folder, const CancelToken* cancel)
{
    ToolExecutor::TerminalRun compiled = runIn(
        QStringLiteral("python3 -m compileall -q -x '(^|/)(\\.venv|venv|build|__pycache__)(/|$)' . 2>&1"), folder, cancel);
    if (!compiled.result.ok)
        return compiled.result;
    if (!compiled.exitedZero)
        return finished(std::move(compiled), folder);
    if (!QFileInfo::exists(PathText::join(folder, QStringLiteral("requirements.txt"))))
        return ToolResult::success(QStringLiteral("✅ Python sources compile\n") + compiled.result.text,
                                   {ToolEffects::BuildFinished{folder, true}});
    ToolExecutor::TerminalRun installed = runIn(
        QStringLiteral("python3 -m venv .venv 2>&1 && .venv/bin/python -m pip install -q --disable-pip-version-check "
                       "--retries 0 --timeout 15 -r requirements.txt 2>&1"),
        folder, cancel);
    if (!installed.result.ok)
        return installed.result;
    if (!installed.exitedZero)
        return notBuiltHere(folder,
                            QStringLiteral("the dependencies in requirements.txt could not be installed (pip install "
                                           "failed — no network?); the Python sources compile"),
                            installed.result.text);
    if (!QFileInfo::exists(PathText::join(folder, QStringLiteral("app/main.py"))))
        return ToolResult::success(QStringLiteral("✅ Python sources compile, dependencies installed"),
                                   {ToolEffects::BuildFinished{folder, true}});
    return finished(runIn(QStringLiteral(".venv/bin/python -c 'import app.main' 2>&1"), folder, cancel), folder);
}

ToolResult appleBuild(const QString& path, const CancelToken* cancel)
{
    const QString folder = AppleProjectFolder::resolveAppleProjectDirectory(path);
    if (const auto refusal = xcodeBuildPreflight(folder))
        return ToolResult::failure(*refusal);
    if (ProjectNameSanitizer::isShellAppContent(folder))
        return ToolResult::failure(QStringLiteral("Error: bootstrap shell only — AI must implement Swift sources first "
                              "(write_file / edit_file), then build again.\nProject: ")
            + folder);
    // A project's own build.sh says how it builds (it may need no Xcode at all): it runs,
    // and only when it fails where xcodebuild is missing is the build "not built here".
    // The script below certainly ends in xcodebuild.
    const std::optional<QString> missing = BuildToolPresence::missingFor(QStringLiteral("apple_app"));
    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("build.sh")))) {
        ToolExecutor::TerminalRun run = runIn(QStringLiteral("bash build.sh 2>&1"), folder, cancel);
        if (missing && run.result.ok && !run.exitedZero)
            return notBuiltHere(folder, *missing, run.result.text);
        return finished(std::move(run), folder);
    }
    if (missing)
        return notBuiltHere(folder, *missing);
    const QString script = QStringLiteral(
        "command -v xcodegen >/dev/null && xcodegen generate 2>&1\n"
        "SCHEME=$(grep -m1 '^name:' project.yml 2>/dev/null | sed 's/^name:[[:space:]]*//')\n"
        "[ -z \"$SCHEME\" ] && SCHEME=$(ls -1 | grep '\\.xcodeproj$' | head -1 | sed 's/\\.xcodeproj$//')\n"
        "[ -z \"$SCHEME\" ] && SCHEME=$(basename \"$PWD\")\n"
        "SCHEME=${SCHEME%.xcodeproj}\n"
        "xcodebuild -scheme \"$SCHEME\" -destination 'platform=macOS' -configuration Release build 2>&1");
    return finished(runIn(script, folder, cancel), folder);
}

ToolResult arduinoCheck(const QString& folder, const CancelToken* cancel)
{
    const QString name = PathText::lastComponent(folder);
    const QString primary = PathText::join(folder, name + QStringLiteral(".ino"));
    const QString legacy = PathText::join(PathText::join(folder, name), name + QStringLiteral(".ino"));
    QString sketchFolder;
    if (QFileInfo::exists(primary))
        sketchFolder = folder;
    else if (QFileInfo::exists(legacy))
        sketchFolder = PathText::join(folder, name);
    else
        return ToolResult::failure(QStringLiteral("Error: main file missing from sketch — expected ") + primary
            + QStringLiteral(" (or legacy ") + legacy + QStringLiteral(")"));
    const QString probe = ToolExecutor::runTerminal(QStringLiteral("command -v arduino-cli >/dev/null && echo yes"),
                                                    std::nullopt, cancel);
    if (probe.contains(QLatin1String("yes")))
        return finished(ToolExecutor::runTerminalWithStatus(QStringLiteral("arduino-cli compile --fqbn arduino:avr:uno ")
                                                                + Shell::quote(sketchFolder) + QStringLiteral(" 2>&1 | tail -15"),
                                                            std::nullopt, cancel),
                        folder);
    const QString found = runIn(QStringLiteral("find . -name '*.ino' | head -1"), folder, cancel).result.text;
    return ToolResult::success(QStringLiteral("✅ Arduino sketch ready at ") + folder + QLatin1Char('\n') + found
        + QStringLiteral("\nUpload with Arduino IDE (") + PlatformWords::packageInstall()
            + QStringLiteral(" arduino) or arduino-cli"),
        {ToolEffects::BuildFinished{folder, true}});
}

} // namespace

QString projectsRoot()
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(ToolExecutor::defaultProjectsRoot());
}

std::optional<QString> xcodeBuildPreflight(const QString& dir, const std::optional<QString>& preferredName)
{
    const QString resolved = AppleProjectFolder::resolveAppleProjectDirectory(dir, preferredName);
    if (!isDirectory(resolved))
        return QStringLiteral("Error: project folder missing at ") + dir
            + QStringLiteral(".\nRun scaffold_project first (e.g. InternetSecurity under ")
            + ToolExecutor::defaultProjectsRoot() + QStringLiteral(").");
    if (AppleProjectFolder::hasXcodeProjectArtifacts(resolved))
        return std::nullopt;
    if (AppleProjectFolder::isProjectsFolder(resolved)) {
        QStringList names;
        for (const QString& child : AppleProjectFolder::xcodeProjectDirectories(resolved))
            names.append(PathText::lastComponent(child));
        const QString list = names.isEmpty() ? QStringLiteral("InternetSecurity, MyApp, Orvane, …")
                                             : names.join(QStringLiteral(", "));
        return QStringLiteral("Error: ") + resolved
            + QStringLiteral(" is the Projects folder — not an Xcode project.\nUse a subfolder: ") + list
            + QStringLiteral("\nExample: build_project apple_app path ") + resolved + QStringLiteral("/InternetSecurity");
    }
    return QStringLiteral("Error: no Xcode project in ") + resolved
        + QStringLiteral(" — expected project.yml, Package.swift, or *.xcodeproj.\nRun scaffold_project before build_project.");
}

ToolResult build(const QString& type, const QString& path, const CancelToken* cancel)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    const QString kind = type.toLower();
    auto is = [&](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&](const char* name) { return kind == QLatin1String(name); });
    };
    // "xcode_swift" is what the implementation gate and the check after a worker army
    // ask for: an Xcode build like the others, not a folder listing.
    if (is({"apple_app", "swift_app", "ios_app", "mac_app", "swiftui", "swift", "xcode_swift"}))
        return appleBuild(folder, cancel);
    if (is({"python_server", "fastapi", "python", "cpp_app", "cpp", "c++"})) {
        if (const std::optional<QString> missing = BuildToolPresence::missingFor(kind))
            return notBuiltHere(folder, *missing);
    }
    if (is({"python_server", "fastapi", "python"}))
        return pythonBuild(folder, cancel);
    if (is({"cpp_app", "cpp", "c++"}))
        return finished(runIn(QStringLiteral("cmake -B build -S . 2>&1 && cmake --build build 2>&1 | tail -20"), folder, cancel),
                        folder);
    if (is({"html_site", "html"}))
        return ToolResult::success(QStringLiteral("HTML site ready at ") + folder
                                       + QStringLiteral("/index.html — open in Browser panel"),
                                   {ToolEffects::BuildFinished{folder, true}});
    if (is({"shell_script", "sh", "deploy"}))
        return finished(runIn(QStringLiteral("bash -n *.sh 2>&1 || bash -n deploy.sh 2>&1"), folder, cancel), folder);
    if (is({"arduino", "ino"}))
        return arduinoCheck(folder, cancel);
    if (is({"windows_csharp", "windows", "windows_maui"})) {
        const QString port = folder.endsWith(QLatin1String("/Windows")) ? folder : folder + QStringLiteral("/Windows");
        // A project without its port gets one first; a failed generation shows as the
        // build script's own failure.
        if (!isDirectory(port))
            (void)WindowsDeploymentService::shared().generatePort(folder);
        return finished(runIn(QStringLiteral("bash ./build_windows.sh 2>&1"), port, cancel), port);
    }
    return finished(runIn(QStringLiteral("ls -la"), folder, cancel), folder);
}

} // namespace ProjectScaffolder
