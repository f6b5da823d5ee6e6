#include "platform/SandboxedSpawn.h"

#include "platform/CStringList.h"
#include "platform/LandlockRuleset.h"
#include "platform/LingeringSandboxes.h"
#include "platform/PlatformPaths.h"
#include "platform/Sandbox.h"
#include "platform/SandboxInit.h"
#include "platform/SandboxMounts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstdint>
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
#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

using SandboxInit::Report;
using SandboxInit::Step;
using SandboxInit::fail;

// Everything the child needs, made before the fork: between fork and exec the child of a
// threaded program may only make system calls.
struct ChildPlan {
    int input = -1;
    int output = -1;
    int error = -1;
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
    ::execve(plan.program.constData(), plan.arguments, plan.environment);
    fail(plan.status, Step::exec);
}

// The leader's side, from fork on (SandboxInit.h). Never returns.
[[noreturn]] void runChild(const ChildPlan& plan)
{
    // Every descriptor of ours closes at exec; the status pipe and the ruleset stay
    // usable until then.
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < 4096; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    const int input = plan.input >= 0 ? plan.input : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(plan.output, STDOUT_FILENO) < 0
        || ::dup2(plan.error, STDERR_FILENO) < 0)
        fail(plan.status, Step::setup);
    if (::setsid() < 0)
        fail(plan.status, Step::setup);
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

// Forks the leader of `plan` and waits until the command has exec'd or failed; a keeper
// that stays after the command is handed to the lingering sandboxes under `label`.
pid_t forkChild(ChildPlan& plan, const QString& programName, const QString& label, QString& error)
{
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        error = QStringLiteral("could not create a pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const SandboxInit::Lifeline& lifeline = SandboxInit::lifeline();
    if (lifeline.read < 0) {
        error = QStringLiteral("the sandbox could not be set up: no pipe to end it with DUZIVE");
        ::close(status[0]);
        ::close(status[1]);
        return -1;
    }
    plan.status = status[1];
    plan.keeper.status = status[1];
    plan.keeper.lifeline = lifeline.read;
    plan.keeper.lifelineWrite = lifeline.write;
    plan.keeper.ownNamespace = plan.mounts.ownProcesses;
    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(plan);
    ::close(status[1]);
    if (pid < 0) {
        error = QStringLiteral("could not start a child: ") + QString::fromLocal8Bit(std::strerror(errno));
        ::close(status[0]);
        return -1;
    }
    // The keeper's id comes first; a failure of any of the sandbox's processes may follow;
    // the pipe closes once the command was exec'd.
    pid_t keeper = -1;
    std::optional<Report> failure;
    for (;;) {
        Report report{};
        const ssize_t count = ::read(status[0], &report, sizeof report);
        if (count < 0 && errno == EINTR)
            continue;
        if (count != ssize_t(sizeof report))
            break;
        if (report.step == Step::keeper)
            keeper = pid_t(report.value);
        else if (!failure)
            failure = report;
    }
    ::close(status[0]);
    if (failure) {
        error = describe(*failure, programName, QFile::decodeName(plan.folder));
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    if (keeper > 0)
        LingeringSandboxes::adopt(keeper, pid, label);
    return pid;
}

} // namespace

QStringList bubblewrapArguments(const Sandbox::Policy& policy, const QString& program, const QStringList& arguments)
{
    // No capability inside, root's included; a session of its own, so that the command
    // cannot type into the terminal DUZIVE was started from; and a process namespace with
    // its own /proc, so that it sees, signals and traces only its own processes. Without
    // Landlock beside it nothing else would keep it from another process's memory.
    // Not --die-with-parent: that ends bubblewrap's init, and with it every background job,
    // as soon as the command exits; the keeper around bubblewrap ends them instead.
    QStringList command{QStringLiteral("--new-session"), QStringLiteral("--cap-drop"), QStringLiteral("ALL"),
                        QStringLiteral("--unshare-pid"), QStringLiteral("--ro-bind"),  QStringLiteral("/"),
                        QStringLiteral("/"),             QStringLiteral("--dev"),      QStringLiteral("/dev"),
                        QStringLiteral("--proc"),        QStringLiteral("/proc")};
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
    command << QStringLiteral("--") << program << arguments;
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

} // namespace

pid_t spawn(const ProcessRunner::Options& options, int inputFd, int outputFd, int errorFd, QString& error)
{
    const Sandbox::Policy& policy = *options.sandbox;
    const QProcessEnvironment environment =
        options.environment ? *options.environment : QProcessEnvironment::systemEnvironment();
    ChildPlan plan;
    plan.input = inputFd;
    plan.output = outputFd;
    plan.error = errorFd;
    if (options.workingDirectory)
        plan.folder = QFile::encodeName(*options.workingDirectory);
    QStringList command{options.executable};
    command << options.arguments;
    std::uint64_t writeRights = 0;
    switch (policy.mechanism) {
    case Sandbox::Mechanism::none:
        error = QStringLiteral("no sandbox is available on this machine");
        return -1;
    case Sandbox::Mechanism::bubblewrap: {
        const QString bubblewrap = Sandbox::bubblewrapProgram();
        if (bubblewrap.isEmpty()) {
            error = QStringLiteral("the sandbox needs bubblewrap (bwrap), which is not installed");
            return -1;
        }
        plan.program = QFile::encodeName(bubblewrap);
        plan.dropCapabilities = false;
        plan.ruleset = bubblewrapScopes(bubblewrap);
        command = QStringList{bubblewrap} + bubblewrapArguments(policy, options.executable, options.arguments);
        break;
    }
    case Sandbox::Mechanism::landlock: {
        const LandlockRuleset::Built ruleset = LandlockRuleset::build(policy, Sandbox::landlockAbi());
        if (ruleset.fd < 0) {
            error = QStringLiteral("the sandbox could not be set up: ") + ruleset.error;
            return -1;
        }
        plan.ruleset = ruleset.fd;
        writeRights = ruleset.writeRights;
        plan.readRights = ruleset.readRights;
        plan.program = QFile::encodeName(resolveProgram(options.executable, environment));
        plan.mounts.masks = SandboxMounts::masksOf(policy);
        plan.mounts.readOnlyElsewhere = policy.readOnlyElsewhere;
        plan.mounts.ownProcesses = processNamespacesUsable();
        plan.enterNamespaces =
            !plan.mounts.masks.empty() || plan.mounts.readOnlyElsewhere || plan.mounts.ownProcesses;
        break;
    }
    }
    plan.writeRights = writeRights;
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
    const pid_t pid = forkChild(plan, options.executable, label, error);
    if (plan.ruleset >= 0)
        ::close(plan.ruleset);
    return pid;
}

} // namespace SandboxedSpawn
