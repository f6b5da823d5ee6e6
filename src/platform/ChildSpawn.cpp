#include "platform/ChildSpawn.h"

#include "platform/CStringList.h"
#include "platform/ErrnoText.h"
#include "platform/PlatformPaths.h"
#include "platform/SandboxedSpawn.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace ChildSpawn {

using ProcessRunner::Options;
using ProcessRunner::errnoText;

namespace {

// A parent that ignores SIGCHLD hands that on to this process, and the system then reaps
// every child by itself: no exit status could be read, and a failed command would pass
// as finished. The children get the default back before one starts.
void restoreChildSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGCHLD, nullptr, &current) != 0 || current.sa_handler != SIG_IGN)
        return;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGCHLD, &standard, nullptr);
}

// The program that sets the parent-death signal in the child and then becomes the
// child's own program (util-linux; the signal survives the exec). Empty when missing.
const QString& parentDeathSetter()
{
    static const QString setter = [] {
        for (const char* candidate : {"/usr/bin/setpriv", "/bin/setpriv"}) {
            if (QFileInfo(QString::fromLatin1(candidate)).isExecutable())
                return QString::fromLatin1(candidate);
        }
        return QString();
    }();
    return setter;
}

// The options of a child that ends with the application: its program run through the
// setter, which asks for SIGKILL at its parent's end (an interactive shell ignores SIGTERM).
Options endingWithParent(const Options& options)
{
    Options wrapped = options;
    wrapped.executable = parentDeathSetter();
    wrapped.arguments = QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--"),
                                    options.executable}
        + options.arguments;
    wrapped.endWithApplication = false;
    return wrapped;
}

// The child itself, through posix_spawn: everything between its fork and exec is the C
// library's.
pid_t spawnPlain(const Options& options, int inputFd, int outputFd, int errorFd, QString& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    if (inputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    } else {
        // An agent's command must never read the keystrokes of the terminal the
        // application was started from, nor wait for them until its time limit.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // Nothing else of ours reaches the child: a descriptor a library opened without
    // close-on-exec (a listening socket, a store's file) would otherwise live on in a
    // shell or a server the agent started, keeping a port bound after DUZIVE quits.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    QByteArray folder;
    if (options.workingDirectory && !options.workingDirectory->isEmpty()) {
        folder = QFile::encodeName(*options.workingDirectory);
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own makes the child the leader of a new process group, so the
    // whole group can be stopped, and it has no controlling terminal to prompt on.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);

    CStringList arguments(QStringList{options.executable} + options.arguments);
    std::optional<CStringList> environment;
    if (options.environment)
        environment.emplace(options.environment->toStringList());
    char* const* envp = environment ? environment->data() : environ;

    const QByteArray program = QFile::encodeName(options.executable);
    pid_t pid = 0;
    const int status = program.contains('/')
        ? ::posix_spawn(&pid, program.constData(), &actions, &attributes, arguments.data(), envp)
        : ::posix_spawnp(&pid, program.constData(), &actions, &attributes, arguments.data(), envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        error = options.executable + QStringLiteral(": ") + errnoText(status);
        return -1;
    }
    return pid;
}

// A child that ends with the application, through the parent-death setter.
pid_t spawnEndingWithParent(const Options& options, int inputFd, int outputFd, int errorFd, QString& error)
{
    // The program is looked up here, as posix_spawnp would: the setter searches the
    // child's own PATH, which an environment of its own may lack.
    const QString program = options.executable.contains(QLatin1Char('/'))
        ? options.executable
        : Executables::find(options.executable);
    // Checked here too: past the setter, a program that cannot run would be the
    // setter's own failure (exit 127), not a start failure with its reason.
    const QFileInfo found(program);
    if (program.isEmpty() || !found.exists()) {
        error = options.executable + QStringLiteral(": ") + errnoText(ENOENT);
        return -1;
    }
    if (found.isDir() || !found.isExecutable()) {
        error = options.executable + QStringLiteral(": ") + errnoText(EACCES);
        return -1;
    }
    Options located = options;
    located.executable = program;
    return spawnPlain(endingWithParent(located), inputFd, outputFd, errorFd, error);
}

} // namespace

bool workingFolderExists(const Options& options, QString& error)
{
    if (options.workingDirectory && !options.workingDirectory->isEmpty()
        && !QFileInfo(*options.workingDirectory).isDir()) {
        error = QStringLiteral("working folder ") + *options.workingDirectory + QStringLiteral(": ")
            + errnoText(ENOENT);
        return false;
    }
    return true;
}

pid_t spawn(const Options& options, int inputFd, int outputFd, int errorFd, QString& error)
{
    restoreChildSignal();
    if (options.sandbox)
        return SandboxedSpawn::spawn(options, inputFd, outputFd, errorFd, error);
    if (options.endWithApplication && !parentDeathSetter().isEmpty())
        return spawnEndingWithParent(options, inputFd, outputFd, errorFd, error);
    return spawnPlain(options, inputFd, outputFd, errorFd, error);
}

} // namespace ChildSpawn
