#include "platform/SandboxMounts.h"

#include "platform/LandlockRuleset.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SandboxMounts {

using SandboxInit::Step;

namespace {

bool writeWhole(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

#ifndef SYS_mount_setattr
#define SYS_mount_setattr 442
#endif
struct MountAttributes {
    std::uint64_t set;
    std::uint64_t clear;
    std::uint64_t propagation;
    std::uint64_t userNamespace;
};
constexpr std::uint64_t kMountReadOnly = 0x00000001; // MOUNT_ATTR_RDONLY
constexpr unsigned kRecursive = 0x8000;              // AT_RECURSIVE

bool setReadOnly(const char* path, bool readOnly)
{
    MountAttributes attributes{readOnly ? kMountReadOnly : 0, readOnly ? 0 : kMountReadOnly, 0, 0};
    return ::syscall(SYS_mount_setattr, AT_FDCWD, path, kRecursive, &attributes, sizeof attributes) == 0;
}

// Every mount read-only but the writable entries, each bound onto itself first so that it
// is a mount of its own to leave writable; /dev/shm a private, empty one.
bool makeReadOnlyElsewhere(const Plan& plan)
{
    for (const QByteArray& path : plan.writable) {
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            return false;
    }
    if (!setReadOnly("/", true))
        return false;
    for (const QByteArray& path : plan.writable) {
        if (!setReadOnly(path.constData(), false))
            return false;
    }
    struct stat shm {};
    if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode)
        && ::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return false;
    return true;
}

unsigned long lockedFlagsOf(const QByteArray& path)
{
    struct statvfs info {};
    if (::statvfs(path.constData(), &info) != 0)
        return 0;
    unsigned long flags = 0;
    for (const auto& [from, to] : {std::pair{ST_NOSUID, MS_NOSUID}, std::pair{ST_NODEV, MS_NODEV},
                                   std::pair{ST_NOEXEC, MS_NOEXEC}, std::pair{ST_NOATIME, MS_NOATIME},
                                   std::pair{ST_NODIRATIME, MS_NODIRATIME}, std::pair{ST_RELATIME, MS_RELATIME}}) {
        if (info.f_flag & from)
            flags |= to;
    }
    return flags;
}

// Whether the probe child `pid` (-1: none started) exited with status 0.
bool exitedCleanly(pid_t pid)
{
    if (pid < 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class MaskPlacement { placed, absent, failed };

// Mounts one mask over its entry: an empty read-only folder over a hidden folder, the
// null device over a hidden file, the entry bound over itself to be pinned or made
// read-only (keeping the flags its mount had, which an unprivileged namespace may not
// drop). An entry that is gone, or behind a folder this namespace may not search, is
// absent.
MaskPlacement placeMask(const Mask& mask)
{
    const char* path = mask.path.constData();
    int mounted = 0;
    switch (mask.kind) {
    case Mask::Kind::hideFolder:
        mounted = ::mount("tmpfs", path, "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k,mode=0555");
        break;
    case Mask::Kind::hideFile:
        mounted = ::mount("/dev/null", path, nullptr, MS_BIND, nullptr);
        break;
    case Mask::Kind::readOnly:
    case Mask::Kind::pin:
        mounted = ::mount(path, path, nullptr, MS_BIND | MS_REC, nullptr);
        break;
    }
    if (mounted != 0)
        return errno == ENOENT || errno == EACCES ? MaskPlacement::absent : MaskPlacement::failed;
    const bool readOnlyBind = mask.kind == Mask::Kind::hideFile || mask.kind == Mask::Kind::readOnly;
    if (readOnlyBind && ::mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | mask.lockedFlags, nullptr) != 0)
        return MaskPlacement::failed;
    return MaskPlacement::placed;
}

} // namespace

void Plan::mapOwnIds()
{
    uidMap = QByteArray::number(::geteuid()) + ' ' + QByteArray::number(::geteuid()) + " 1";
    gidMap = QByteArray::number(::getegid()) + ' ' + QByteArray::number(::getegid()) + " 1";
}

// A hidden folder's contents need nothing of their own, and its empty stand-in has no room
// for them; outer entries go before inner ones so that a read-only configuration file is
// bound inside its pinned repository folder and not under it.
std::vector<Mask> masksOf(const Sandbox::Policy& policy)
{
    struct Entry {
        QString path;
        Mask::Kind kind;
    };
    std::vector<Entry> entries;
    const auto add = [&entries](const QStringList& paths, std::optional<Mask::Kind> kind) {
        for (const QString& path : paths) {
            const QFileInfo info(path);
            if (!info.exists() && !info.isSymLink())
                continue;
            const Mask::Kind chosen = kind ? *kind : info.isDir() ? Mask::Kind::hideFolder : Mask::Kind::hideFile;
            entries.push_back({LandlockRuleset::realPath(path), chosen});
        }
    };
    add(policy.pinned, Mask::Kind::pin);
    add(policy.readOnly, Mask::Kind::readOnly);
    add(policy.masked, std::nullopt);
    QStringList hiddenFolders;
    for (const Entry& entry : entries) {
        if (entry.kind == Mask::Kind::hideFolder)
            hiddenFolders << entry.path;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.path.count(QLatin1Char('/')) < b.path.count(QLatin1Char('/'));
    });
    std::vector<Mask> masks;
    QStringList done;
    for (const Entry& entry : entries) {
        if (done.contains(entry.path))
            continue;
        const bool insideHidden = std::any_of(hiddenFolders.begin(), hiddenFolders.end(), [&](const QString& folder) {
            return folder != entry.path && PathText::liesUnder(entry.path, folder);
        });
        if (insideHidden)
            continue;
        done << entry.path;
        const QByteArray path = QFile::encodeName(entry.path);
        masks.push_back({path, entry.kind, lockedFlagsOf(path)});
    }
    return masks;
}

bool apply(const Plan& plan, Step& stage)
{
    stage = Step::namespaces;
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | (plan.ownProcesses ? CLONE_NEWPID : 0)) != 0)
        return false;
    writeWhole("/proc/self/setgroups", QByteArrayLiteral("deny"));
    if (!writeWhole("/proc/self/uid_map", plan.uidMap) || !writeWhole("/proc/self/gid_map", plan.gidMap))
        return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    stage = Step::mask;
    if (plan.readOnlyElsewhere && !makeReadOnlyElsewhere(plan))
        return false;
    for (const Mask& mask : plan.masks) {
        // An entry gone since the plan was made (a socket whose program just closed it, a
        // folder another program removed) has nothing left to hide: it is left out, as an
        // entry missing when the plan was made is. What appears there later is what
        // appears after the command started, which the masks cover only where the
        // policy made a place for them first (an empty folder where a vault will be).
        // An entry behind a folder this namespace may not search (another user's runtime
        // folder, whose socket DUZIVE saw with the rights it has outside) is out of the
        // command's reach by the same rule that refused the mount: it is left out too.
        if (placeMask(mask) == MaskPlacement::failed)
            return false;
    }
    return true;
}

// A short child that enters the namespaces a command with its own processes does, and
// whose child, the namespace's init, mounts a fresh /proc there.
bool probeProcessNamespace()
{
    Plan plan;
    plan.ownProcesses = true;
    plan.mapOwnIds();
    const pid_t pid = ::fork();
    if (pid == 0) {
        Step stage = Step::setup;
        if (!apply(plan, stage))
            ::_exit(1);
        const pid_t init = ::fork();
        if (init == 0)
            ::_exit(::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0 ? 0 : 1);
        int status = 0;
        while (init > 0 && ::waitpid(init, &status, 0) < 0 && errno == EINTR) {
        }
        ::_exit(init > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
    }
    return exitedCleanly(pid);
}

bool probe()
{
    Plan plan;
    plan.masks.push_back({QFile::encodeName(QDir::tempPath()), Mask::Kind::hideFolder});
    plan.mapOwnIds();
    const pid_t pid = ::fork();
    if (pid == 0) {
        Step stage = Step::setup;
        ::_exit(apply(plan, stage) ? 0 : 1);
    }
    return exitedCleanly(pid);
}

} // namespace SandboxMounts
