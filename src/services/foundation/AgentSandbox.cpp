#include "services/foundation/AgentSandbox.h"

#include "platform/HardLinkAliases.h"
#include "platform/MountAliases.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/GitControlFiles.h"
#include "services/foundation/OwnStateFolders.h"
#include "services/foundation/ProjectVaultGuard.h"
#include "services/foundation/SandboxSockets.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <initializer_list>

namespace AgentSandbox {

namespace {

// The caches a build writes outside the project, each pointed by its tool's variables at
// a folder of the agent's own (OwnStateFolders::agentCaches()). The user's own caches
// (~/.npm, ~/.gradle, ~/.cargo/registry, ...) stay read-only: what a command leaves in a
// cache is run later by whoever builds next (a gradle wrapper distribution, an npx
// package, a crate's build.rs, a maven plugin), and the agent's are only ever used by the
// agent's commands, inside the sandbox. pnpm's store is the agent's too, so that nothing
// is hard-linked into another project's node_modules.
struct ToolCache {
    const char* folder;                 // under the agent's cache folder
    std::initializer_list<const char*> variables; // each set to that folder
};
const ToolCache kToolCaches[] = {
    {"npm", {"npm_config_cache"}},                          // npm's package cache, npx's packages
    {"pnpm-store", {"npm_config_store_dir", "PNPM_HOME"}},  // pnpm's content-addressed store
    {"yarn", {"YARN_CACHE_FOLDER"}},                        // yarn's package cache
    {"corepack", {"COREPACK_HOME"}},                        // package managers fetched by corepack
    {"node-gyp", {"npm_config_devdir"}},                    // headers for native Node add-ons
    {"pip", {"PIP_CACHE_DIR"}},                             // pip's wheel cache
    {"go-build", {"GOCACHE"}},                              // go's build cache
    {"go-mod", {"GOMODCACHE"}},                             // go's module cache
    {"cargo", {"CARGO_HOME"}},                              // crates and git sources cargo builds
    {"gradle", {"GRADLE_USER_HOME"}},                       // gradle's caches and wrapper distributions
    {"ccache", {"CCACHE_DIR"}},                             // compiler cache
};
// maven reads its local repository from an option, not a variable of its own.
constexpr char kMavenFolder[] = "m2";

// The credential stores of other tools, hidden whatever a command is: with the network
// open, anything read here could leave the machine.
struct CredentialStore {
    const char* entry; // under the home folder
    const char* holds;
};
const CredentialStore kCredentialStores[] = {
    {".aws", "AWS access keys and session tokens"},
    {".azure", "Azure CLI tokens"},
    {".config/gcloud", "Google Cloud credentials"},
    {".kube", "Kubernetes cluster certificates and tokens"},
    {".docker/config.json", "container registry logins"},
    {".netrc", "logins for ftp, http and git"},
    {".git-credentials", "git's stored passwords and tokens"},
    {".config/git/credentials", "git's stored passwords and tokens"},
    {".config/gh", "the GitHub CLI's token"},
    {".config/hub", "hub's GitHub token"},
    {".config/glab-cli", "the GitLab CLI's token"},
    {".npmrc", "npm registry tokens"},
    {".yarnrc.yml", "yarn registry tokens"},
    {".pypirc", "PyPI upload tokens"},
    {".cargo/credentials", "the crates.io token"},
    {".cargo/credentials.toml", "the crates.io token"},
    {".gem/credentials", "the RubyGems API key"},
    {".m2/settings-security.xml", "maven's master password"},
    {".gnupg/private-keys-v1.d", "GnuPG private keys"},
    {".gnupg/secring.gpg", "GnuPG private keys (old format)"},
    {".password-store", "pass's password store"},
    {".local/share/keyrings", "the desktop keyring's files"},
    {".config/rclone", "cloud storage logins"},
    {".terraform.d/credentials.tfrc.json", "Terraform Cloud tokens"},
    {".vault-token", "a HashiCorp Vault token"},
    {".config/op", "1Password CLI sessions"},
    {".mozilla", "Firefox's cookies and saved passwords"},
    {".thunderbird", "mail accounts and their passwords"},
    {".config/google-chrome", "Chrome's cookies and saved passwords"},
    {".config/chromium", "Chromium's cookies and saved passwords"},
    {".config/BraveSoftware", "Brave's cookies and saved passwords"},
    {".config/microsoft-edge", "Edge's cookies and saved passwords"},
    {".config/vivaldi", "Vivaldi's cookies and saved passwords"},
};

// Files in ~/.ssh that tools read and that hold no secret; everything else there (the
// private keys, whatever their names, in subfolders too) is hidden.
bool isPublicSshFile(const QString& name)
{
    return name == QLatin1String("config") || name.startsWith(QLatin1String("known_hosts"))
        || name == QLatin1String("authorized_keys") || name.endsWith(QLatin1String(".pub"));
}

QStringList privateSshFiles()
{
    // A folder of keys, not of data: a few thousand entries at most are looked at.
    constexpr int kLooked = 4000;
    QStringList hidden;
    QDirIterator entries(PathText::join(PlatformPaths::home(), QStringLiteral(".ssh")),
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    for (int looked = 0; entries.hasNext() && looked < kLooked; ++looked) {
        const QFileInfo entry = entries.nextFileInfo();
        if (!isPublicSshFile(entry.fileName()))
            hidden << entry.absoluteFilePath();
    }
    return hidden;
}

// What is hidden by its path: DUZIVE's own folders, the private files under ~/.ssh, the
// credential stores of other tools.
QStringList hiddenByPath()
{
    QStringList hidden = OwnStateFolders::ownFolders();
    // The program itself may be read and run; it is not state that anything trusts.
    hidden.removeAll(DuziveInstallLayout::plainPath(DuziveInstallLayout::appPath()));
    hidden << privateSshFiles();
    const QString home = PlatformPaths::home();
    for (const CredentialStore& store : kCredentialStores) {
        const QString entry = PathText::join(home, QString::fromLatin1(store.entry));
        if (QFileInfo::exists(entry))
            hidden << entry;
    }
    return hidden;
}

// `entries` with the other links of the files they hide: a hard link made beforehand (a
// backup tree made with `cp -al`) names the same file under a path no rule covers. They
// are looked for in the home folder and the work folders (HardLinkAliases.h says how far);
// the agent's own work folders inside DUZIVE's are no secret, and pnpm's store there is
// full of links.
QStringList withLinks(QStringList entries)
{
    QStringList roots{PlatformPaths::home()};
    roots << WorkspaceBoundaryGuard::writableRoots() << OwnStateFolders::workFolders();
    roots.removeAll(QString());
    entries << HardLinkAliases::of(entries, OwnStateFolders::workFolders(), roots);
    return entries;
}

// Masks and rules name paths, so a second mount of the same files (an administrator's
// bind of /home elsewhere) would reach a hidden entry under another path: each such path
// is hidden or masked too. A masked entry's alias is always masked: it lies in a folder
// the command may write, and the kernel's rules follow that folder to every path of it.
QStringList resolved(const QStringList& entries)
{
    QStringList paths;
    for (const QString& entry : entries) {
        const QString canonical = QFileInfo(entry).canonicalFilePath();
        paths << (canonical.isEmpty() ? entry : canonical);
    }
    return paths;
}

void hideAliases(Sandbox::Policy& policy, const QStringList& work)
{
    const QByteArray table = MountAliases::currentTable();
    const QStringList maskedAliases = MountAliases::in(table, resolved(policy.masked));
    for (const QString& alias : MountAliases::in(table, resolved(policy.hidden)))
        (PathText::liesUnderAny(alias, work) ? policy.masked : policy.hidden) << alias;
    policy.masked << maskedAliases;
}


// The folders of the command that may be projects of their own, with a repository and a
// vault: the writable folders, the folders directly inside them, and the work tree that
// holds the working folder.
QStringList projectTrees(const QStringList& work, const std::optional<QString>& workingFolder)
{
    // A folder of projects is looked into one level deep, and only so far.
    constexpr qsizetype kProjectsLookedAt = 1000;
    QStringList trees;
    for (const QString& folder : work) {
        trees << folder;
        const QFileInfoList children =
            QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (qsizetype i = 0; i < children.size() && i < kProjectsLookedAt; ++i)
            trees << children[i].absoluteFilePath();
        if (workingFolder && PathText::liesUnder(*workingFolder, folder)) {
            const QString holding = GitControlFiles::workTreeHolding(*workingFolder, folder);
            if (!holding.isEmpty())
                trees << holding;
        }
    }
    return trees;
}

// The repositories of `trees` whose configuration and hooks the command could otherwise
// rewrite. What lies outside the writable folders is read-only anyway.
void protectRepositories(Sandbox::Policy& policy, const QStringList& trees)
{
    QStringList writable;
    for (const QString& folder : policy.writable)
        writable << WorkspaceBoundaryGuard::realPath(folder);
    for (const QString& tree : trees) {
        for (const QString& entry : GitControlFiles::controlEntries(tree)) {
            if (!PathText::liesUnderAny(entry, writable) || policy.readOnly.contains(entry)
                || policy.pinned.contains(entry))
                continue;
            if (QFileInfo(entry).isDir() && PathText::lastComponent(entry) != QLatin1String("hooks"))
                policy.pinned << entry;
            else
                policy.readOnly << entry;
        }
    }
}

// Masks are made when a command starts, over what exists then; a hidden folder made
// inside a writable one while the command runs (the project's vault, which the user
// starts with a first credential while a dev server runs) would be out of their reach.
// So the folders a mask needs in a writable folder are made first, empty and private:
// the project's vault and DUZIVE's own folders. A mount needs an existing place, and
// cannot make one in the command's namespace alone.
void makeMaskPlaces(const std::optional<QString>& project, const QStringList& work)
{
    QStringList places;
    if (project && QFileInfo(*project).isDir())
        places << PathText::join(*project, QString::fromLatin1(ProjectVaultGuard::kFolderName));
    const QString bundle = DuziveInstallLayout::plainPath(DuziveInstallLayout::appPath());
    for (const QString& folder : OwnStateFolders::ownFolders()) {
        if (folder != bundle && PathText::liesUnderAny(folder, work))
            places << folder;
    }
    for (const QString& place : places) {
        const QFileInfo info(place);
        if (info.exists() || info.isSymLink())
            continue;
        if (QDir().mkpath(place))
            QFile::setPermissions(place, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

} // namespace

QStringList hiddenEntries()
{
    return withLinks(hiddenByPath());
}

QStringList toolCaches()
{
    // The folder of them all is writable: a tool may keep a cache there that the table
    // does not name yet.
    const QString root = OwnStateFolders::agentCaches();
    for (const ToolCache& cache : kToolCaches)
        QDir().mkpath(PathText::join(root, QString::fromLatin1(cache.folder)));
    QDir().mkpath(PathText::join(root, QString::fromLatin1(kMavenFolder)));
    return {root};
}

bool looksSecret(const QString& name)
{
    const QString upper = name.toUpper();
    for (const char* word : {"KEY", "SECRET", "TOKEN", "PASSWORD", "PASSWD", "CREDENTIAL", "COOKIE"}) {
        if (upper.contains(QLatin1String(word)))
            return true;
    }
    // Cloud and registry logins whose names say nothing of a secret.
    for (const char* prefix : {"AWS_", "AZURE_", "GOOGLE_APPLICATION_", "GCLOUD_", "CLOUDSDK_AUTH", "DIGITALOCEAN_",
                               "HCLOUD_", "NPM_AUTH", "TWINE_", "DOCKER_AUTH"}) {
        if (upper.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QProcessEnvironment commandEnvironment(const QProcessEnvironment& child, const QStringList& allowed)
{
    QProcessEnvironment result = child;
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const QString& name : child.keys()) {
        // What the caller set for this child (an sshpass password) is meant for it; what it
        // only inherited from DUZIVE is not.
        const bool inherited = own.contains(name) && own.value(name) == child.value(name);
        if (inherited && looksSecret(name) && !allowed.contains(name))
            result.remove(name);
    }
    const QString root = OwnStateFolders::agentCaches();
    for (const ToolCache& cache : kToolCaches) {
        for (const char* variable : cache.variables)
            result.insert(QString::fromLatin1(variable), PathText::join(root, QString::fromLatin1(cache.folder)));
    }
    const QString maven = QStringLiteral("-Dmaven.repo.local=") + PathText::join(root, QString::fromLatin1(kMavenFolder));
    const QString mavenArgs = result.value(QStringLiteral("MAVEN_ARGS"));
    result.insert(QStringLiteral("MAVEN_ARGS"), mavenArgs.isEmpty() ? maven : mavenArgs + u' ' + maven);
    return result;
}

QString writableRootHolding(const QString& path)
{
    QString deepest;
    for (const QString& root : WorkspaceBoundaryGuard::writableRoots() + OwnStateFolders::workFolders()) {
        if (root.size() > deepest.size() && PathText::liesUnder(path, root) && !OwnStateFolders::holds(root))
            deepest = root;
    }
    return deepest;
}

std::optional<QString> agentFolderHolding(const QString& path)
{
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (normalised.isEmpty() || !QDir::isAbsolutePath(normalised)
        || WorkspaceBoundaryGuard::isOutsideWorkspace(normalised))
        return std::nullopt;
    const QString deepest = writableRootHolding(normalised);
    if (deepest.isEmpty() || normalised == deepest)
        return deepest.isEmpty() ? normalised : deepest;
    const qsizetype end = normalised.indexOf(QLatin1Char('/'), deepest.size() + 1);
    return end < 0 ? normalised : normalised.left(end);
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

    // Without user namespaces Landlock makes no masks, and a place for one would stop
    // every command in the project instead of only those of a project with a vault.
    const bool masksMade = mechanism == Sandbox::Mechanism::bubblewrap || Sandbox::namespacesUsable();
    const QStringList trees = projectTrees(work, workingFolder);
    if (masksMade)
        makeMaskPlaces(workspace && !workspace->isEmpty() ? std::optional(work.constFirst()) : std::nullopt, work);
    // A vault is DUZIVE's own state inside a project, hidden like the rest of it.
    QStringList secret = hiddenByPath();
    for (const QString& tree : trees)
        secret << PathText::join(tree, QString::fromLatin1(ProjectVaultGuard::kFolderName));
    secret.removeDuplicates();
    // What would be hidden inside a writable folder cannot be hidden by rules alone
    // (they only ever add access below a folder): it is masked instead.
    for (const QString& entry : withLinks(secret)) {
        if (PathText::liesUnderAny(entry, work))
            policy.masked << entry;
        else
            policy.hidden << entry;
    }
    protectRepositories(policy, trees);
    policy.masked.erase(std::remove_if(policy.masked.begin(), policy.masked.end(),
                                       [](const QString& entry) { return !QFileInfo::exists(entry); }),
                        policy.masked.end());
    hideAliases(policy, work);
    // A machine without user namespaces keeps the desktop's sockets reachable rather
    // than failing every command; a vault it cannot hide stops the command instead.
    if (masksMade)
        policy.masked << SandboxSockets::unreachable(policy.writable);
    policy.reachableSockets = SandboxSockets::reachable();
    // Modes, owners, times and attributes outside the writable folders stay as they are,
    // which Landlock's rules alone do not hold.
    policy.readOnlyElsewhere = mechanism == Sandbox::Mechanism::landlock && Sandbox::namespacesUsable();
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
