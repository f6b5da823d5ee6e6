#include "platform/SandboxedSpawn.h"

#include "platform/CStringList.h"
#include "platform/LandlockRuleset.h"
#include "platform/LingeringSandboxes.h"
#include "platform/PlatformPaths.h"
#include "platform/Sandbox.h"
#include "platform/SandboxInit.h"
#include "platform/SandboxMounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace SandboxedSpawn {

namespace {

#ifndef SYS_landlock_restrict_self
#define SYS_landlock_restrict_self 446
#endif
constexpr int kJoinSessionKeyring = 1; // KEYCTL_JOIN_SESSION_KEYRING

using SandboxInit::Report;
using SandboxInit::Step;
using SandboxInit::fail;

// Everything the child needs, made before the fork: between fork and exec the child of a
// threaded program may only make system calls.
struct ChildPlan {
    int input = -1;
    int output = -1;
    int error = -1;
    // Bubblewrap: its own standard error, which says why it could not make the sandbox;
    // the keeper inside gives the command `error`.
    int setupErrors = -1;
    int status = -1;
    // Landlock's ruleset for the command (under bubblewrap a scope-only one, or none).
    int ruleset = -1;
    QByteArray folder;
    QByteArray program;
    char* const* arguments = nullptr;
    char* const* environment = nullptr;
    // Under Landlock: new user and mount namespaces for the masks and read-only binds, and
    // a process namespace of its own (SandboxInit.h). Bubblewrap makes its own.
    bool enterNamespaces = false;
    SandboxMounts::Plan mounts;
    // Bubblewrap, which drops them itself, needs root's to set up its namespaces.
    bool dropCapabilities = true;
    SandboxInit::Plan keeper;
    std::uint64_t writeRights = 0;
    std::uint64_t readRights = 0;
    // Bubblewrap: what the keeper inside it is handed (it names them on its command line),
    // left open across bubblewrap's exec.
    std::array<int, 7> passedOn{-1, -1, -1, -1, -1, -1, -1};
};

// No capability survives into the program, root's included: the bounding set is emptied
// (so exec cannot grant any back) and the current sets cleared. A child that holds no
// capability to begin with (an ordinary user outside a user namespace) may not touch its
// bounding set, and needs not: with no new privileges, exec gives it none.
bool dropCapabilities()
{
    struct {
        std::uint32_t version;
        int pid;
    } header{0x20080522, 0}; // _LINUX_CAPABILITY_VERSION_3
    struct {
        std::uint32_t effective, permitted, inheritable;
    } data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const bool holdsAny = data[0].permitted != 0 || data[1].permitted != 0;
    for (int capability = 0; holdsAny && capability < 64; ++capability) {
        if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1 && ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
            return false;
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    for (auto& set : data)
        set = {};
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The command's own last steps, in the keeper's child: its folder, no capability, the
// ruleset, the program.
void startCommand(const void* context)
{
    const ChildPlan& plan = *static_cast<const ChildPlan*>(context);
    // The keeper mounted a /proc the ruleset, made before, does not know yet.
    if (plan.mounts.ownProcesses) {
        const int proc = ::open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (proc < 0 || !LandlockRuleset::allowBeneath(plan.ruleset, proc, plan.readRights))
            fail(plan.status, Step::landlock);
        ::close(proc);
    }
    if (!plan.folder.isEmpty() && ::chdir(plan.folder.constData()) != 0)
        fail(plan.status, Step::folder);
    if (plan.dropCapabilities && !dropCapabilities())
        fail(plan.status, Step::setup);
    if (plan.ruleset >= 0) {
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::syscall(SYS_landlock_restrict_self, plan.ruleset, 0) != 0)
            fail(plan.status, Step::landlock);
        ::close(plan.ruleset);
    }
    for (int fd : plan.passedOn) {
        if (fd >= 0 && ::fcntl(fd, F_SETFD, 0) != 0)
            fail(plan.status, Step::setup);
    }
    ::execve(plan.program.constData(), plan.arguments, plan.environment);
    fail(plan.status, Step::exec);
}

// The leader's side, from fork on (SandboxInit.h). Never returns.
[[noreturn]] void runChild(const ChildPlan& plan)
{
    // Every descriptor of ours closes at exec; the status pipe and the ruleset stay
    // usable until then.
    SandboxInit::closeAllOnExec();
    const int input = plan.input >= 0 ? plan.input : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(plan.output, STDOUT_FILENO) < 0
        || ::dup2(plan.setupErrors >= 0 ? plan.setupErrors : plan.error, STDERR_FILENO) < 0)
        fail(plan.status, Step::setup);
    if (::setsid() < 0)
        fail(plan.status, Step::setup);
    // A session keyring of its own, for the whole sandbox: the keys of the session DUZIVE
    // runs in are out of the command's reach (only a key it possesses through one of its
    // keyrings is readable to it). A kernel without keyrings, or a filter that refuses
    // them (to the command as well), leaves nothing to reach.
    if (::syscall(SYS_keyctl, kJoinSessionKeyring, nullptr) < 0 && errno != ENOSYS && errno != EPERM)
        fail(plan.status, Step::keyring);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    Step stage = Step::setup;
    if (plan.enterNamespaces && !SandboxMounts::apply(plan.mounts, stage))
        fail(plan.status, stage);
    // The private /dev/shm is a folder the ruleset, made before it was mounted, does not
    // know yet.
    if (plan.mounts.readOnlyElsewhere) {
        const int shm = ::open("/dev/shm", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (shm >= 0 && !LandlockRuleset::allowBeneath(plan.ruleset, shm, plan.writeRights))
            fail(plan.status, Step::landlock);
        if (shm >= 0)
            ::close(shm);
    }
    SandboxInit::lead(plan.keeper, startCommand, &plan);
}

QString describe(const Report& failure, const QString& program, const QString& folder)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(failure.value));
    switch (failure.step) {
    case Step::setup:
        return QStringLiteral("could not set up the child: ") + reason;
    case Step::keyring:
        return QStringLiteral("the sandbox could not give the command a keyring of its own: ") + reason;
    case Step::namespaces:
        return QStringLiteral("the sandbox could not enter its namespaces: ") + reason;
    case Step::mask:
        return QStringLiteral("the sandbox could not hide DUZIVE's files: ") + reason;
    case Step::folder:
        return QStringLiteral("working folder ") + folder + QStringLiteral(": ") + reason;
    case Step::landlock:
        return QStringLiteral("the sandbox could not be applied: ") + reason;
    case Step::processes:
        return QStringLiteral("the sandbox could not start its processes: ") + reason;
    case Step::exec:
        return program + QStringLiteral(": ") + reason;
    case Step::keeper:
    case Step::inside:
        break;
    }
    return reason;
}

// The program as exec finds it: a name is looked up on the child's PATH the way every
// other child's is (Executables::find), so an empty or relative entry never turns into
// a look-up in DUZIVE's own folder.
QString resolveProgram(const QString& program, const QProcessEnvironment& environment)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    const QString found = Executables::find(program, environment.value(QStringLiteral("PATH")));
    return found.isEmpty() ? program : found;
}

// The pipes between the application and the sandbox's processes, made before the
// command lines that name them: the status pipe (SandboxInit::Report), the keeper's report
// to the leader, and with bubblewrap its account of the sandbox it made and its own
// standard error.
struct Pipes {
    int status[2] = {-1, -1};
    int report[2] = {-1, -1};
    int info[2] = {-1, -1};
    int setup[2] = {-1, -1};

    bool make(bool bubblewrap)
    {
        return ::pipe2(status, O_CLOEXEC) == 0 && ::pipe2(report, O_CLOEXEC) == 0
            && (!bubblewrap || (::pipe2(info, O_CLOEXEC) == 0 && ::pipe2(setup, O_CLOEXEC | O_NONBLOCK) == 0));
    }
    // Those the application does not read: the children hold them.
    void closeChildrens()
    {
        for (int* fd : {&status[1], &report[0], &report[1], &info[0], &info[1], &setup[1]}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }
    ~Pipes()
    {
        closeChildrens();
        for (int fd : {status[0], setup[0]}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
};

// What bubblewrap said on its way out, its lines without its name.
QString bubblewrapSaid(int setupErrors)
{
    QByteArray said;
    char chunk[1024];
    while (said.size() < 8192) {
        const ssize_t count = ::read(setupErrors, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        said.append(chunk, count);
    }
    QStringList lines;
    for (const QByteArray& line : said.split('\n')) {
        const QByteArray text = line.startsWith("bwrap: ") ? line.mid(7).trimmed() : line.trimmed();
        if (!text.isEmpty())
            lines << QString::fromLocal8Bit(text);
    }
    return lines.isEmpty() ? QStringLiteral("bubblewrap ended before the command started")
                           : lines.join(QStringLiteral("; "));
}

// How a start that did not give a command ended.
enum class StartFailure { none, command, bubblewrap };

// Forks the leader of `plan` and waits until the command has exec'd or failed; a keeper
// that stays after the command is handed to the lingering sandboxes under `label`.
pid_t forkChild(ChildPlan& plan, Pipes& pipes, const QString& programName, const QString& label, QString& error,
                StartFailure& failed)
{
    const SandboxInit::Lifeline& lifeline = SandboxInit::lifeline();
    plan.status = pipes.status[1];
    plan.keeper.status = pipes.status[1];
    plan.keeper.reportRead = pipes.report[0];
    plan.keeper.reportWrite = pipes.report[1];
    plan.keeper.infoRead = pipes.info[0];
    plan.keeper.infoWrite = pipes.info[1];
    plan.keeper.lifeline = lifeline.read;
    plan.keeper.lifelineWrite = lifeline.write;
    plan.keeper.ownNamespace = plan.mounts.ownProcesses;
    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(plan);
    pipes.closeChildrens();
    if (pid < 0) {
        error = QStringLiteral("could not start a child: ") + QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // The keeper's id comes first; a failure of any of the sandbox's processes may follow;
    // the pipe closes once the command was exec'd.
    pid_t keeper = -1;
    bool inside = false;
    std::optional<Report> failure;
    for (;;) {
        Report report{};
        const ssize_t count = ::read(pipes.status[0], &report, sizeof report);
        if (count < 0 && errno == EINTR)
            continue;
        if (count != ssize_t(sizeof report))
            break;
        if (report.step == Step::keeper)
            keeper = pid_t(report.value);
        else if (report.step == Step::inside)
            inside = true;
        else if (!failure)
            failure = report;
    }
    // Bubblewrap that could not make the sandbox never started the keeper; it has said why.
    const bool bubblewrapFailed = !failure && plan.keeper.keeperInBubblewrap && !inside;
    if (failure || bubblewrapFailed) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        failed = failure ? StartFailure::command : StartFailure::bubblewrap;
        error = failure ? describe(*failure, programName, QFile::decodeName(plan.folder))
                        : QStringLiteral("the sandbox could not be set up: ") + bubblewrapSaid(pipes.setup[0]);
        return -1;
    }
    if (keeper > 0)
        LingeringSandboxes::adopt(keeper, pid, label);
    return pid;
}

// Whether every folder on the way to `path` lets this process search it by its mode
// alone. Inside the sandbox's user namespace no capability overrides the mode of a folder
// whose owner is not mapped there (another user's runtime folder, seen by root outside):
// bubblewrap cannot make a mount point behind it, and the command cannot reach what lies
// there either, so such an entry needs no mask.
bool searchableByMode(const QString& path)
{
    const uid_t user = ::geteuid();
    QString folder = path;
    for (;;) {
        const qsizetype slash = folder.lastIndexOf(u'/');
        if (slash <= 0)
            return true;
        folder.truncate(slash);
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            return false;
        const mode_t wanted = info.st_uid == user ? S_IXUSR : ::group_member(info.st_gid) ? S_IXGRP : S_IXOTH;
        if ((info.st_mode & wanted) == 0)
            return false;
    }
}

} // namespace

QStringList bubblewrapArguments(const QStringList& mounts, int infoFd, const QStringList& keeper)
{
    // No capability inside, root's included; and a process namespace with its own /proc,
    // so that the command sees, signals and traces only its own processes (without
    // Landlock beside it nothing else would keep it from another process's memory), whose
    // init is the sandbox's keeper instead of bubblewrap's own, so that a stop reaches
    // every process there. Bubblewrap tells its id on `infoFd`. With --die-with-parent
    // bubblewrap ends with the leader, and the keeper with it until the command has ended
    // (SandboxInit.h). No session of bubblewrap's own: the leader's has no terminal to type
    // into already, and the keeper stays in it, which names it as the sandbox's
    // (LingeringSandboxes::adopt).
    QStringList command{QStringLiteral("--die-with-parent"), QStringLiteral("--cap-drop"), QStringLiteral("ALL"),
                        QStringLiteral("--unshare-pid"),     QStringLiteral("--as-pid-1"), QStringLiteral("--info-fd"),
                        QString::number(infoFd),             QStringLiteral("--ro-bind"),  QStringLiteral("/"),
                        QStringLiteral("/"),                 QStringLiteral("--dev"),      QStringLiteral("/dev"),
                        QStringLiteral("--proc"),            QStringLiteral("/proc")};
    // What in /proc changes the machine rather than the sandbox's own processes (the kernel's
    // settings, the magic SysRq key, interrupts, buses, file systems' and drivers' knobs):
    // read-only, as under Landlock, whatever the command's user (bubblewrap covers only what
    // access() calls writable, which a sysctl file is for root with no capability).
    for (const char* entry : {"sys", "sysrq-trigger", "irq", "bus", "fs", "acpi", "driver", "scsi", "asound", "mtrr"}) {
        const QString path = QStringLiteral("/proc/") + QLatin1String(entry);
        command << QStringLiteral("--ro-bind-try") << path << path;
    }
    // A user namespace of its own for root too (an ordinary user's bubblewrap makes one
    // anyway), as under Landlock: the user keyring of root's, which a command could
    // otherwise link into its own session keyring and read, is another one there.
    if (::geteuid() == 0 && Sandbox::namespacesUsable())
        command << QStringLiteral("--unshare-user");
    command << mounts << QStringLiteral("--") << keeper;
    return command;
}

QStringList bubblewrapMounts(const Sandbox::Policy& policy)
{
    QStringList command;
    // Serial ports for the boards a project flashes, the GPU for a game or editor it shows.
    QStringList devices = QDir(QStringLiteral("/dev")).entryList({"ttyUSB*", "ttyACM*", "nvidia*"}, QDir::System);
    if (QFileInfo(QStringLiteral("/dev/dri")).isDir())
        devices << QStringLiteral("dri");
    for (const QString& device : devices)
        command << QStringLiteral("--dev-bind") << QStringLiteral("/dev/") + device << QStringLiteral("/dev/") + device;
    const auto cover = [&command](const QString& entry, QStringList& readOnly) {
        const QFileInfo info(entry);
        if (!info.exists())
            return;
        const QString path = LandlockRuleset::realPath(entry);
        if (!searchableByMode(path))
            return;
        if (info.isDir()) {
            command << QStringLiteral("--tmpfs") << path;
            readOnly << path;
        } else {
            command << QStringLiteral("--ro-bind") << QStringLiteral("/dev/null") << path;
        }
    };
    // Hidden folders first, so that a writable folder inside one is bound again on top;
    // the masks inside writable folders last. Empty folders turn read-only at the end,
    // once the folders bound into them exist.
    QStringList readOnly;
    for (const QString& entry : policy.hidden)
        cover(entry, readOnly);
    for (const QString& entry : policy.writable) {
        const QString path = LandlockRuleset::realPath(entry);
        command << QStringLiteral("--bind") << path << path;
    }
    const auto bindItself = [&command](const QStringList& entries, const QString& how) {
        for (const QString& entry : entries) {
            if (QFileInfo::exists(entry)) {
                const QString path = LandlockRuleset::realPath(entry);
                command << how << path << path;
            }
        }
    };
    bindItself(policy.pinned, QStringLiteral("--bind"));
    bindItself(policy.readOnly, QStringLiteral("--ro-bind"));
    for (const QString& entry : policy.masked)
        cover(entry, readOnly);
    for (const QString& path : readOnly)
        command << QStringLiteral("--remount-ro") << path;
    return command;
}

namespace {

// Whether the command can have a process namespace of its own with a fresh /proc: probed
// once with a short child that tries, as the masks' namespaces are.
bool processNamespacesUsable()
{
    static std::once_flag probed;
    static bool usable = false;
    std::call_once(probed, [] { usable = Sandbox::namespacesUsable() && SandboxMounts::probeProcessNamespace(); });
    return usable;
}

// Bubblewrap cannot keep a command from abstract sockets or from signalling what runs
// outside; Landlock's scopes can, with no filesystem right handled, so that bubblewrap
// still mounts. A set-user-id bubblewrap would lose its rights to no_new_privs, which the
// scopes need: it runs without them.
int bubblewrapScopes(const QString& bubblewrap)
{
    if (Sandbox::landlockAbi() < 6)
        return -1;
    struct stat info {};
    if (::stat(QFile::encodeName(bubblewrap).constData(), &info) == 0 && (info.st_mode & S_ISUID) && ::geteuid() != 0)
        return -1;
    return LandlockRuleset::scopesOnly(Sandbox::landlockAbi());
}

// This program, for bubblewrap to start again as the sandbox's keeper: by a descriptor,
// so that it is the program running here even if its file was replaced or removed since,
// and wherever it lies.
int ownProgram()
{
    static const int fd = ::open("/proc/self/exe", O_PATH | O_CLOEXEC);
    return fd;
}

// What tells this program, started by bubblewrap, that it is the keeper inside it; the
// descriptors it is handed follow, then "--", the command's program and its command line.
constexpr char kKeeperArgument[] = "--duzive-sandbox-keeper";
struct KeeperArgument {
    static constexpr int status = 2, report = 3, lifeline = 4, ruleset = 5, error = 6, separator = 7, program = 8,
                         command = 9;
};

int descriptorAt(char** argv, int index)
{
    char* end = nullptr;
    const long fd = std::strtol(argv[index], &end, 10);
    if (end == argv[index] || *end != 0 || fd < -1 || fd > 65535 || (fd >= 0 && ::fcntl(int(fd), F_GETFD) < 0))
        ::_exit(127);
    return int(fd);
}

// The keeper inside bubblewrap, before anything of the application runs: the init of
// bubblewrap's process namespace (pid 1), with the command line spawn() gave it. Its
// command gets the socket ruleset, which bubblewrap could not have had around it.
__attribute__((constructor(101))) void keepInsideBubblewrap(int argc, char** argv, char** environment)
{
    if (argc <= KeeperArgument::command || std::strcmp(argv[1], kKeeperArgument) != 0 || ::getpid() != 1)
        return;
    if (std::strcmp(argv[KeeperArgument::separator], "--") != 0)
        ::_exit(127);
    static ChildPlan plan;
    plan.status = descriptorAt(argv, KeeperArgument::status);
    plan.ruleset = descriptorAt(argv, KeeperArgument::ruleset);
    plan.program = QByteArray(argv[KeeperArgument::program]);
    plan.arguments = argv + KeeperArgument::command;
    plan.environment = environment;
    // Bubblewrap's standard error was its own: the command's is the one it was handed.
    const int error = descriptorAt(argv, KeeperArgument::error);
    if (error < 0 || ::dup2(error, STDERR_FILENO) < 0)
        ::_exit(127);
    if (error != STDERR_FILENO)
        ::close(error);
    SandboxInit::Plan keeper;
    keeper.status = plan.status;
    keeper.reportWrite = descriptorAt(argv, KeeperArgument::report);
    keeper.lifeline = descriptorAt(argv, KeeperArgument::lifeline);
    keeper.ownNamespace = true;
    keeper.procMounted = true;
    SandboxInit::keepInside(keeper, startCommand, &plan);
}

// One start of the sandbox and its command.
// Under bubblewrap `mounts` is what the start mounted (bubblewrapMounts).
pid_t spawnOnce(const ProcessRunner::Options& options, int inputFd, int outputFd, int errorFd, QString& error,
                StartFailure& failed, QStringList& mounts)
{
    const Sandbox::Policy& policy = *options.sandbox;
    const QProcessEnvironment environment =
        options.environment ? *options.environment : QProcessEnvironment::systemEnvironment();
    if (policy.mechanism == Sandbox::Mechanism::none) {
        error = QStringLiteral("no sandbox is available on this machine");
        return -1;
    }
    const SandboxInit::Lifeline& lifeline = SandboxInit::lifeline();
    Pipes pipes;
    if (lifeline.read < 0 || !pipes.make(policy.mechanism == Sandbox::Mechanism::bubblewrap)) {
        error = QStringLiteral("the sandbox could not be set up: ")
            + (lifeline.read < 0 ? QStringLiteral("no pipe to end it with DUZIVE")
                                 : QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    ChildPlan plan;
    plan.input = inputFd;
    plan.output = outputFd;
    plan.error = errorFd;
    if (options.workingDirectory)
        plan.folder = QFile::encodeName(*options.workingDirectory);
    const QString program = resolveProgram(options.executable, environment);
    QStringList command;
    // Under bubblewrap: the ruleset its command gets from the keeper inside.
    int insideRuleset = -1;
    switch (policy.mechanism) {
    case Sandbox::Mechanism::none:
        break;
    case Sandbox::Mechanism::bubblewrap: {
        const QString bubblewrap = Sandbox::bubblewrapProgram();
        if (bubblewrap.isEmpty()) {
            error = QStringLiteral("the sandbox needs bubblewrap (bwrap), which is not installed");
            return -1;
        }
        if (ownProgram() < 0) {
            error = QStringLiteral("the sandbox could not be set up: DUZIVE cannot open its own program");
            return -1;
        }
        const LandlockRuleset::Built sockets = LandlockRuleset::socketsOnly(policy, Sandbox::landlockAbi());
        if (!sockets.error.isEmpty()) {
            error = QStringLiteral("the sandbox could not be set up: ") + sockets.error;
            return -1;
        }
        insideRuleset = sockets.fd;
        plan.program = QFile::encodeName(bubblewrap);
        plan.dropCapabilities = false;
        plan.ruleset = bubblewrapScopes(bubblewrap);
        plan.keeper.keeperInBubblewrap = true;
        plan.setupErrors = pipes.setup[1];
        plan.passedOn = {ownProgram(),  pipes.status[1], pipes.report[1], lifeline.read,
                         pipes.info[1], insideRuleset,   errorFd};
        const QStringList keeper{QStringLiteral("/proc/self/fd/") + QString::number(ownProgram()),
                                 QLatin1String(kKeeperArgument),
                                 QString::number(pipes.status[1]),
                                 QString::number(pipes.report[1]),
                                 QString::number(lifeline.read),
                                 QString::number(insideRuleset),
                                 QString::number(errorFd),
                                 QStringLiteral("--"),
                                 program,
                                 options.executable};
        mounts = bubblewrapMounts(policy);
        command = QStringList{bubblewrap} + bubblewrapArguments(mounts, pipes.info[1], keeper + options.arguments);
        break;
    }
    case Sandbox::Mechanism::landlock: {
        const LandlockRuleset::Built ruleset = LandlockRuleset::build(policy, Sandbox::landlockAbi());
        if (ruleset.fd < 0) {
            error = QStringLiteral("the sandbox could not be set up: ") + ruleset.error;
            return -1;
        }
        plan.ruleset = ruleset.fd;
        plan.writeRights = ruleset.writeRights;
        plan.readRights = ruleset.readRights;
        plan.program = QFile::encodeName(program);
        plan.mounts.masks = SandboxMounts::masksOf(policy);
        plan.mounts.readOnlyElsewhere = policy.readOnlyElsewhere;
        plan.mounts.ownProcesses = processNamespacesUsable();
        plan.enterNamespaces =
            !plan.mounts.masks.empty() || plan.mounts.readOnlyElsewhere || plan.mounts.ownProcesses;
        command = QStringList{options.executable} + options.arguments;
        break;
    }
    }
    if (plan.mounts.readOnlyElsewhere) {
        for (const QString& entry : policy.writable)
            plan.mounts.writable.push_back(QFile::encodeName(LandlockRuleset::realPath(entry)));
    }
    plan.mounts.mapOwnIds();

    CStringList arguments(command);
    std::optional<CStringList> childEnvironment;
    if (options.environment)
        childEnvironment.emplace(options.environment->toStringList());
    plan.arguments = arguments.data();
    plan.environment = childEnvironment ? childEnvironment->data() : environ;
    const QString label = (QStringList{options.executable} + options.arguments).join(QLatin1Char(' ')).left(200);
    const pid_t pid = forkChild(plan, pipes, options.executable, label, error, failed);
    for (int ruleset : {plan.ruleset, insideRuleset}) {
        if (ruleset >= 0)
            ::close(ruleset);
    }
    return pid;
}

} // namespace

pid_t spawn(const ProcessRunner::Options& options, int inputFd, int outputFd, int errorFd, QString& error)
{
    // Bubblewrap makes its mounts from the disk as it finds it, a moment after their list
    // was made: an entry to hide that has gone since (a socket whose program just closed
    // it) leaves it no place to mount on, and the set-up fails. Such a start is made again,
    // a few times, once the entries are no longer what they were, as Landlock's own masks
    // leave out an entry gone since their plan.
    const Sandbox::Policy& policy = *options.sandbox;
    constexpr int kStarts = 3;
    for (int start = 1;; ++start) {
        StartFailure failed = StartFailure::none;
        QStringList mounts;
        const pid_t pid = spawnOnce(options, inputFd, outputFd, errorFd, error, failed, mounts);
        if (pid >= 0 || failed != StartFailure::bubblewrap || start == kStarts || bubblewrapMounts(policy) == mounts)
            return pid;
    }
}

} // namespace SandboxedSpawn
