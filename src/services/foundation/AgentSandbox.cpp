#include "services/foundation/AgentSandbox.h"

#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/OwnStateFolders.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace AgentSandbox {

namespace {

// The caches a build writes outside the project, and the tool whose presence makes the
// folder worth creating when it is missing. Only caches: nothing here is read as
// configuration or put on a search path, so a command cannot leave anything behind
// that runs later (that is why ~/.cargo/bin, ~/.local and ~/.config are not here).
struct ToolCache {
    const char* folder; // under the home folder
    const char* tool;
};
const ToolCache kToolCaches[] = {
    {".npm", "npm"},                   // npm's package cache and its logs
    {".cache/yarn", "yarn"},           // yarn's package cache
    {".local/share/pnpm/store", "pnpm"}, // pnpm's content-addressed store
    {".cache/node-gyp", "node"},       // headers for native Node add-ons
    {".cache/node/corepack", "corepack"}, // package managers fetched by corepack
    {".cache/pip", "pip3"},            // pip's wheel cache
    {".cache/go-build", "go"},         // go's build cache
    {"go/pkg/mod", "go"},              // go's module cache
    {".cargo/registry", "cargo"},      // crates downloaded by cargo
    {".cargo/git", "cargo"},           // git dependencies of cargo
    {".gradle/caches", "gradle"},      // gradle's dependency cache
    {".gradle/wrapper", "java"},       // distributions a project's gradlew downloads
    {".m2/repository", "mvn"},         // maven's local repository
    {".cache/ccache", "ccache"},       // compiler cache
};

// Files in ~/.ssh that tools read and that hold no secret; everything else there (the
// private keys, whatever their names) is hidden.
bool isPublicSshFile(const QString& name)
{
    return name == QLatin1String("config") || name == QLatin1String("known_hosts")
        || name == QLatin1String("known_hosts.old") || name == QLatin1String("authorized_keys")
        || name.endsWith(QLatin1String(".pub"));
}

QStringList hiddenEntries()
{
    QStringList hidden = OwnStateFolders::ownFolders();
    // The program itself may be read and run; it is not state that anything trusts.
    hidden.removeAll(DuziveInstallLayout::plainPath(DuziveInstallLayout::appPath()));
    const QDir ssh(PathText::join(PlatformPaths::home(), QStringLiteral(".ssh")));
    for (const QFileInfo& entry : ssh.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isPublicSshFile(entry.fileName()))
            hidden << entry.absoluteFilePath();
    }
    return hidden;
}

// The desktop session's sockets: through the user's service manager or the session bus a
// command could have something started outside the sandbox, or read the keyring.
QStringList sessionSockets()
{
    QStringList sockets;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR",
                                                 QStringLiteral("/run/user/") + QString::number(::getuid()));
    sockets << PathText::join(runtime, QStringLiteral("bus")) << PathText::join(runtime, QStringLiteral("systemd"))
            << QStringLiteral("/run/systemd/private");
    // The system's service manager takes orders over the system bus from root only.
    if (::geteuid() == 0)
        sockets << QStringLiteral("/run/dbus/system_bus_socket");
    QStringList present;
    for (const QString& socket : sockets) {
        if (QFileInfo::exists(socket))
            present << socket;
    }
    return present;
}

} // namespace

QStringList toolCaches()
{
    QStringList folders;
    const QString home = PlatformPaths::home();
    for (const ToolCache& cache : kToolCaches) {
        const QString folder = PathText::join(home, QString::fromLatin1(cache.folder));
        if (!QFileInfo(folder).isDir() && !Executables::find(QString::fromLatin1(cache.tool)).isEmpty())
            QDir().mkpath(folder);
        if (QFileInfo(folder).isDir())
            folders << folder;
    }
    return folders;
}

Prepared prepare(const std::optional<QString>& workspace, const std::optional<QString>& workingFolder,
                 const QString& tempFolder)
{
    Prepared prepared;
    const Sandbox::Mechanism mechanism = Sandbox::mechanism();
    if (mechanism == Sandbox::Mechanism::none)
        return prepared;

    Sandbox::Policy policy;
    policy.mechanism = mechanism;
    QStringList work;
    if (workspace && !workspace->isEmpty()) {
        const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(*workspace);
        if (OwnStateFolders::holds(folder)) {
            prepared.error = QStringLiteral("the sandbox could not be set up: ") + folder
                + QStringLiteral(" is DUZIVE's own folder, not a project");
            return prepared;
        }
        work << folder;
    } else {
        for (const QString& root : WorkspaceBoundaryGuard::writableRoots()) {
            if (!OwnStateFolders::holds(root))
                work << root;
        }
    }
    // The media tools assemble frames and videos in the install's media folder.
    const QString media = PathText::join(DuziveInstallLayout::dataRoot(), QStringLiteral("media"));
    if (!PathText::liesUnderAny(media, work))
        work << media;
    if (workingFolder && !workingFolder->isEmpty() && !PathText::liesUnderAny(*workingFolder, work)
        && !WorkspaceBoundaryGuard::isOutsideWorkspace(*workingFolder))
        work << *workingFolder;
    for (const QString& folder : work) {
        if (QFileInfo(folder).isDir())
            policy.writable << folder;
    }
    policy.writable << tempFolder << toolCaches();

    // What would be hidden inside a writable folder cannot be hidden by rules alone
    // (they only ever add access below a folder): it is masked instead.
    for (const QString& entry : hiddenEntries()) {
        if (PathText::liesUnderAny(entry, work))
            policy.masked << entry;
        else
            policy.hidden << entry;
    }
    for (const QString& folder : work)
        policy.masked << PathText::join(folder, QStringLiteral(".vault"));
    policy.masked.erase(std::remove_if(policy.masked.begin(), policy.masked.end(),
                                       [](const QString& entry) { return !QFileInfo::exists(entry); }),
                        policy.masked.end());
    // A machine without user namespaces keeps the desktop's sockets reachable rather
    // than failing every command; a vault it cannot hide stops the command instead.
    if (mechanism == Sandbox::Mechanism::bubblewrap || Sandbox::namespacesUsable())
        policy.masked << sessionSockets();
    prepared.policy = policy;
    return prepared;
}

QString systemPromptBlock()
{
    const Sandbox::Mechanism mechanism = Sandbox::mechanism();
    if (mechanism == Sandbox::Mechanism::none) {
        return QStringLiteral(
            "\n\nSANDBOX: none is available on this machine — terminal commands run with the user's full "
            "rights, guarded only by the safety questions. Keep every change inside the project.");
    }
    return QStringLiteral("\n\nSANDBOX: every command you run can change only the project folder, its temporary folder "
                         "($TMPDIR) and the build tools' caches; the rest of the machine is read-only and "
                         "DUZIVE's own files and ~/.ssh keys are hidden. \"Permission denied\" or \"Read-only "
                         "file system\" outside the project means the sandbox refused: work inside the project "
                         "instead of retrying.");
}

bool looksRefused(const QString& output)
{
    // How the C library, shells and interpreters word EACCES, EROFS, EPERM and, for a
    // masked folder that is a mount point, EBUSY.
    for (const char* words : {"permission denied", "read-only file system", "operation not permitted",
                              "device or resource busy"}) {
        if (output.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString refusalNote(const std::optional<QString>& workspace)
{
    const QString folder = workspace && !workspace->isEmpty() ? *workspace : QStringLiteral("the project folders");
    return QStringLiteral("\n[sandbox] The sandbox refused part of this command: commands may change only ") + folder
        + QStringLiteral(", $TMPDIR and the build caches; everything else is read-only, and DUZIVE's own files "
                         "and ~/.ssh keys cannot be read. Do not retry it elsewhere; only the user can let a "
                         "command run outside the sandbox.");
}

} // namespace AgentSandbox
