/*
 * Writes a complete .NET MAUI port into a project's "Windows" folder and reports how it went.
 * generatePort derives the names, makes the folders, fills them from the source and script
 * templates and adds guide, manifest and architecture PDF. Its writes go through one PortWriter,
 * which carries on after a failure and collects what failed, so the answer at the end can name
 * every such item. The documentation hooks are optional, and the steps that use them are skipped
 * without them.
 */
#include "services/distribution/WindowsPortGenerator.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/distribution/DistributionLiveFeed.h"
#include "services/distribution/WindowsPortDocumentation.h"
#include "services/distribution/WindowsPortNames.h"
#include "services/distribution/WindowsPortScriptTemplates.h"
#include "services/distribution/WindowsPortSourceTemplates.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WindowsPortGenerator {

namespace {

const QString kTitle = QStringLiteral("Windows Scaffold");

// Makes folders and writes files below the project folder and remembers, by their paths
// relative to it, everything that could not be made: one failure must not pass for a
// ready port.
class PortWriter {
public:
    explicit PortWriter(QString projectRoot) : m_root(std::move(projectRoot)) {}

    void folder(const QString& relative)
    {
        // mkpath also succeeds when the folder is already there, so generating over an existing
        // port is no failure. The second test asks the disk whether a folder really stands at that
        // path.
        if (!QDir().mkpath(absolute(relative)) || !QFileInfo(absolute(relative)).isDir())
            m_failed << relative;
    }

    void file(const QString& relativeFolder, const QString& name, const QString& text)
    {
        const QString relative = PathText::join(relativeFolder, name);
        // The folder is made first, so callers may name one that doesn't exist yet. A result that
        // tests true from writeAtomically means the write failed, so both halves of this condition
        // are failures.
        if (!QDir().mkpath(absolute(relativeFolder)) || Utf8File::writeAtomically(absolute(relative), text)) {
            m_failed << relative;
            return;
        }
        m_written << relative;
    }

    // Takes the same relative path that file() recorded, so it must be called after the script was
    // written; before that it does nothing.
    void executable(const QString& relative)
    {
        // A file that was never written is already listed.
        if (!m_written.contains(relative))
            return;
        // Equals mode 0755: the owner may write, and everyone may read and run the script.
        const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (!QFile::setPermissions(absolute(relative), mode))
            m_failed << relative;
    }

    const QStringList& failed() const { return m_failed; }

private:
    QString absolute(const QString& relative) const { return PathText::join(m_root, relative); }

    // The list entries below are relative to this folder, which keeps failure texts short and lets
    // executable() compare paths as plain text.
    QString m_root;
    QStringList m_failed;
    QStringList m_written;
};

} // namespace

QString architectureHint(const QString& architectureText)
{
    // The character limit is applied before the line limit, so a huge document is never split
    // whole and the last line kept may be cut in the middle. A shorter text passes unchanged.
    return Text::prefix(architectureText, kHintCharacters).split(QLatin1Char('\n')).mid(0, kHintLines).join(QLatin1Char('\n'));
}

ToolResult generatePort(const QString& projectPath)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectPath);
    // Without this test mkpath would create the missing project folder and put a port into it for
    // a mistyped path.
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        DistributionLiveFeed::post(kTitle, QStringLiteral("❌ Project folder not found"), root, DistributionLiveFeed::Outcome::failed);
        return ToolResult::failure(QStringLiteral("❌ Project folder not found: ") + root);
    }

    const QString name = PathText::lastComponent(root);
    // The identifier goes into file, folder and project names, the display name into texts a user
    // reads; the raw name is kept for the manifest.
    const QString id = WindowsPortNames::sanitizeIdentifier(name);
    const QString displayName = WindowsPortNames::sanitizeDisplayName(name);
    const QString windowsRoot = PathText::join(root, QStringLiteral("Windows"));
    const QString project = id + QStringLiteral(".Windows");
    const QString sources = QStringLiteral("Windows/src/") + project;
    // Relative to the "Windows" folder, where the scripts are run, whereas `sources` is relative
    // to the project folder. With the identifier "App" they are
    // "src/App.Windows/App.Windows.csproj" and "Windows/src/App.Windows", two views of the same
    // place that have to change together.
    const QString csprojPath = QStringLiteral("src/") + project + QLatin1Char('/') + project + QStringLiteral(".csproj");
    // Null when nothing is registered, and a single hook may be unset too, so each use below tests
    // both.
    const std::shared_ptr<WindowsPortDocumentation> docs = WindowsPortDocumentation::registered();

    PortWriter writer(root);
    for (const char* folder : {"Windows/src", "Windows/stage", "Windows/Docs", "Windows/dist", "Windows/scripts"})
        writer.folder(QString::fromLatin1(folder));
    writer.folder(sources);

    // Has to come before the hint is read, since the refresh rewrites the "Docs" folder the hint
    // is taken from.
    if (docs && docs->refreshDocs)
        docs->refreshDocs(root);
    // A missing or unreadable document gives an empty hint; the hint file is still written.
    const QString hint =
        architectureHint(Utf8File::read(PathText::join(root, QStringLiteral("Docs/ARCHITECTURE.md"))).value_or(QString()));

    using namespace WindowsPortSourceTemplates;
    using namespace WindowsPortScriptTemplates;
    const QString windows = QStringLiteral("Windows");
    writer.file(windows, project + QStringLiteral(".sln"), solutionStub(id));
    writer.file(sources, project + QStringLiteral(".csproj"), mauiCsproj(id, displayName));
    writer.file(sources, QStringLiteral("App.xaml"), appXaml(id));
    writer.file(sources, QStringLiteral("App.xaml.cs"), appXamlCs(id));
    writer.file(sources, QStringLiteral("AppShell.xaml"), appShellXaml(id));
    writer.file(sources, QStringLiteral("AppShell.xaml.cs"), appShellXamlCs(id));
    writer.file(sources, QStringLiteral("MainPage.xaml"), mainPageXaml(id, displayName));
    writer.file(sources, QStringLiteral("MainPage.xaml.cs"), mainPageXamlCs(id));
    writer.file(sources, QStringLiteral("MauiProgram.cs"), mauiProgramCs(id));
    // This folder isn't among those made above; file() makes it on the way.
    writer.file(sources + QStringLiteral("/Resources/Raw"), QStringLiteral("ARCHITECTURE_HINT.txt"), hint);
    writer.file(QStringLiteral("Windows/stage"), QStringLiteral("README.txt"), stageReadme(displayName));
    // The names of the two scripts written first are fixed by their callers: WindowsPortBuild runs
    // "build_windows.sh" and "build_setup.sh" by name in the port folder.
    writer.file(windows, QStringLiteral("build_windows.sh"), buildWindowsSh(csprojPath));
    writer.file(windows, QStringLiteral("run_windows.sh"), runWindowsSh(csprojPath));
    writer.file(windows, QStringLiteral("build_setup.sh"), buildSetupSh());
    writer.file(windows, QStringLiteral("installer.iss"), innoSetupStub(displayName, id));
    writer.file(windows, QStringLiteral("installer.nsi"), nsisSetupStub(displayName, id));
    // Without the hook the manifest gets an empty target list rather than none of the file being
    // written.
    const QStringList targets = docs && docs->targetNames ? docs->targetNames(root) : QStringList();
    writer.file(windows, QStringLiteral("port_manifest.json"), manifestJSON(name, root, targets, Clock::shared().now()));
    // These paths must equal the folder and name passed to file() above, or executable() takes the
    // script for one that was never written and leaves its mode alone.
    for (const char* script : {"Windows/build_windows.sh", "Windows/run_windows.sh", "Windows/build_setup.sh"})
        writer.executable(QString::fromLatin1(script));
    writer.file(QStringLiteral("Windows/Docs"), QStringLiteral("WINDOWS-PORT.md"), portGuide(displayName, windowsRoot));

    // Runs after "Windows/Docs" has been made, because the hook is handed a full file path inside
    // it.
    if (docs && docs->writeArchitecturePdf)
        docs->writeArchitecturePdf(root, PathText::join(windowsRoot, QStringLiteral("Docs/windows-architecture.pdf")));

    // One failed item is enough to fail the whole port, though the files that were written stay on
    // disk. lookupOrGenerate relies on this result to refuse a port that exists only in part.
    if (!writer.failed().isEmpty()) {
        DistributionLiveFeed::post(kTitle, QStringLiteral("❌ Windows port incomplete"), writer.failed().join(QLatin1Char('\n')),
                                   DistributionLiveFeed::Outcome::failed);
        return ToolResult::failure(QStringLiteral("❌ Windows port incomplete — could not write: ")
                                   + writer.failed().join(QStringLiteral(", ")));
    }
    DistributionLiveFeed::post(kTitle, QStringLiteral("✅ Generated .NET MAUI scaffold"), windowsRoot,
                               DistributionLiveFeed::Outcome::succeeded);
    return ToolResult::success(QStringList{QStringLiteral("✅ Windows MAUI scaffold ready → ") + windowsRoot,
                       QStringLiteral("• ") + project + QStringLiteral(".sln + ") + csprojPath,
                       QStringLiteral("• build_windows.sh / run_windows.sh / build_setup.sh"),
                       QStringLiteral("• installer.iss + installer.nsi (shortcuts + uninstaller)"),
                                           QStringLiteral("• Docs/WINDOWS-PORT.md + windows-architecture.pdf")}
                                   .join(QLatin1Char('\n')));
}

} // namespace WindowsPortGenerator
