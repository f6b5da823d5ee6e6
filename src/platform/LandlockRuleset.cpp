#include "platform/LandlockRuleset.h"

#include "platform/PathText.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace LandlockRuleset {

namespace {

// The kernel's constants, spelled out: Debian's headers stop at an older ABI than the
// kernels DUZIVE runs on.
constexpr std::uint64_t kExecute = 1ULL << 0;
constexpr std::uint64_t kWriteFile = 1ULL << 1;
constexpr std::uint64_t kReadFile = 1ULL << 2;
constexpr std::uint64_t kReadDir = 1ULL << 3;
constexpr std::uint64_t kRemoveDir = 1ULL << 4;
constexpr std::uint64_t kRemoveFile = 1ULL << 5;
constexpr std::uint64_t kMakeDir = 1ULL << 7;
constexpr std::uint64_t kMakeReg = 1ULL << 8;
constexpr std::uint64_t kMakeSock = 1ULL << 9;
constexpr std::uint64_t kMakeFifo = 1ULL << 10;
constexpr std::uint64_t kMakeSym = 1ULL << 12;
constexpr std::uint64_t kRefer = 1ULL << 13;    // ABI 2
constexpr std::uint64_t kTruncate = 1ULL << 14; // ABI 3
constexpr std::uint64_t kIoctlDev = 1ULL << 15; // ABI 5
constexpr std::uint64_t kResolveUnix = 1ULL << 16; // ABI 9: connecting to a socket by its path
constexpr std::uint64_t kScopeAbstractUnixSocket = 1ULL << 0; // ABI 6
constexpr std::uint64_t kScopeSignal = 1ULL << 1;             // ABI 6
constexpr int kRulePathBeneath = 1;

// Every right of ABI 1: all of them are handled (denied unless a rule allows them).
constexpr std::uint64_t kAbi1Rights = (1ULL << 13) - 1;
constexpr std::uint64_t kFileRights = kExecute | kWriteFile | kReadFile | kTruncate | kIoctlDev | kResolveUnix;
constexpr std::uint64_t kRead = kExecute | kReadFile | kReadDir;
constexpr std::uint64_t kWrite = kRead | kWriteFile | kRemoveDir | kRemoveFile | kMakeDir | kMakeReg | kMakeSock
    | kMakeFifo | kMakeSym | kRefer | kTruncate | kResolveUnix;
constexpr std::uint64_t kDevice = kReadFile | kWriteFile | kTruncate | kIoctlDev | kReadDir;

struct RulesetAttr {
    std::uint64_t handledAccessFs;
    std::uint64_t handledAccessNet;
    std::uint64_t scoped;
};

struct __attribute__((packed)) PathBeneathAttr {
    std::uint64_t allowedAccess;
    std::int32_t parentFd;
};

#ifndef SYS_landlock_create_ruleset
#define SYS_landlock_create_ruleset 444
#define SYS_landlock_add_rule 445
#endif

std::uint64_t handledRights(int abi)
{
    std::uint64_t rights = kAbi1Rights;
    if (abi >= 2)
        rights |= kRefer;
    if (abi >= 3)
        rights |= kTruncate;
    if (abi >= 5)
        rights |= kIoctlDev;
    if (abi >= 9)
        rights |= kResolveUnix;
    return rights;
}

// The devices an ordinary program writes to (the GPU's for a game or an editor on the
// display); the rest of /dev is only read.
const char* const kWritableDevices[] = {"/dev/null", "/dev/zero", "/dev/full", "/dev/random", "/dev/urandom",
                                        "/dev/tty",  "/dev/ptmx", "/dev/pts",  "/dev/dri"};

class Rules {
public:
    Rules(int fd, std::uint64_t handled) : m_fd(fd), m_handled(handled) {}

    // False with errno set when the path could not be opened or the rule was refused.
    bool add(const QString& path, std::uint64_t rights, bool followLinks = true)
    {
        const QByteArray bytes = QFile::encodeName(path);
        const int target = ::open(bytes.constData(), O_PATH | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
        if (target < 0)
            return false;
        struct stat info {};
        bool added = ::fstat(target, &info) == 0;
        if (added && !S_ISLNK(info.st_mode)) {
            if (!S_ISDIR(info.st_mode))
                rights &= kFileRights;
            PathBeneathAttr rule{rights & m_handled, target};
            added = rule.allowedAccess == 0
                || ::syscall(SYS_landlock_add_rule, m_fd, kRulePathBeneath, &rule, 0) == 0;
        }
        const int saved = errno;
        ::close(target);
        errno = saved;
        return added;
    }

private:
    int m_fd;
    std::uint64_t m_handled;
};

bool holdsAny(const QString& folder, const QStringList& hidden)
{
    for (const QString& entry : hidden) {
        if (entry != folder && PathText::liesUnder(entry, folder))
            return true;
    }
    return false;
}

// Reading everywhere under `folder` except in the hidden entries, which it holds: every
// entry of the folder gets a rule of its own but the hidden ones, and a folder on the way
// to a hidden entry is opened up the same way. Links are left out: what they point at is
// covered where it lives.
void grantReadingAround(Rules& rules, const QString& folder, const QStringList& hidden)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isSymLink() || PathText::liesUnderAny(path, hidden))
            continue;
        if (entry.isDir() && holdsAny(path, hidden))
            grantReadingAround(rules, path, hidden);
        else
            rules.add(path, kRead, false);
    }
}

} // namespace

QString realPath(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!existing.isEmpty() && existing != QLatin1String("/") && !QFileInfo::exists(existing)) {
        rest = QLatin1Char('/') + QFileInfo(existing).fileName() + rest;
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return QDir::cleanPath(path);
    return QDir::cleanPath(canonical + rest);
}

Built build(const Sandbox::Policy& policy, int abi)
{
    Built built;
    if (abi < 1) {
        built.error = QStringLiteral("Landlock is not available in this kernel");
        return built;
    }
    const std::uint64_t handled = handledRights(abi);
    // Where the kernel can, the child neither reaches abstract sockets nor signals
    // processes outside its own sandbox (the user's editor, DUZIVE itself).
    RulesetAttr attributes{handled, 0, abi >= 6 ? kScopeAbstractUnixSocket | kScopeSignal : 0};
    // Older kernels know a shorter record: the scope field came with ABI 6, the network
    // field with ABI 4.
    const size_t size = abi >= 6 ? sizeof attributes : abi >= 4 ? 2 * sizeof(std::uint64_t) : sizeof(std::uint64_t);
    const int fd = int(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (fd < 0) {
        built.error = QStringLiteral("Landlock refused a ruleset: ") + QString::fromLocal8Bit(std::strerror(errno));
        return built;
    }
    Rules rules(fd, handled);

    QStringList hidden;
    for (const QString& entry : policy.hidden)
        hidden << realPath(entry);
    // Listing folders is allowed everywhere, so that "ls ~" works: only the names of a
    // hidden folder's entries show, never what they hold.
    rules.add(QStringLiteral("/"), kReadDir);
    if (hidden.isEmpty())
        rules.add(QStringLiteral("/"), kRead);
    else
        grantReadingAround(rules, QStringLiteral("/"), hidden);

    for (const char* device : kWritableDevices)
        rules.add(QString::fromLatin1(device), kDevice);
    // Serial ports for the boards a project flashes; NVIDIA's GPU devices, which live
    // beside /dev/dri.
    for (const QString& device : QDir(QStringLiteral("/dev")).entryList({"ttyUSB*", "ttyACM*", "nvidia*"}, QDir::System))
        rules.add(QStringLiteral("/dev/") + device, kDevice);
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
        rules.add(QStringLiteral("/dev/shm"), kWrite);

    // Where the kernel can, a socket is reached only in the writable folders, among the
    // reachable ones, or when the command's own sandbox made it; the masks hide the
    // others where it cannot, but only those that exist when the command starts.
    for (const QString& socket : policy.reachableSockets)
        rules.add(socket, kResolveUnix);

    for (const QString& entry : policy.writable) {
        if (!rules.add(entry, kWrite)) {
            built.error = QStringLiteral("cannot allow writing in %1: %2")
                              .arg(entry, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            return built;
        }
    }
    built.fd = fd;
    built.writeRights = kWrite & handled;
    built.readRights = kRead & handled;
    return built;
}

int scopesOnly(int abi)
{
    if (abi < 6)
        return -1;
    RulesetAttr attributes{0, 0, kScopeAbstractUnixSocket | kScopeSignal};
    return int(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
}

Built socketsOnly(const Sandbox::Policy& policy, int abi)
{
    Built built;
    if (abi < 9)
        return built;
    RulesetAttr attributes{kResolveUnix, 0, kScopeAbstractUnixSocket | kScopeSignal};
    const int fd = int(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
    if (fd < 0) {
        built.error = QStringLiteral("Landlock refused a ruleset: ") + QString::fromLocal8Bit(std::strerror(errno));
        return built;
    }
    // The same sockets as under the full ruleset: the reachable ones, those in the
    // writable folders, and those the command's own sandbox makes. An entry that does not
    // exist holds no socket (bubblewrap refuses a missing writable folder itself).
    Rules rules(fd, kResolveUnix);
    for (const QString& socket : policy.reachableSockets)
        rules.add(socket, kResolveUnix);
    for (const QString& entry : policy.writable)
        rules.add(entry, kResolveUnix);
    built.fd = fd;
    return built;
}

bool allowBeneath(int rulesetFd, int folderFd, std::uint64_t rights)
{
    PathBeneathAttr rule{rights, folderFd};
    return ::syscall(SYS_landlock_add_rule, rulesetFd, kRulePathBeneath, &rule, 0) == 0;
}

} // namespace LandlockRuleset
