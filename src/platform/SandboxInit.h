#pragma once

#include <sys/types.h>

// The processes a sandboxed command runs under, our own code and never exec'd: the
// *leader*, which ProcessRunner started and waits for, and the *keeper* below it, which
// starts the command and stays while anything the command left running remains (a dev
// server the agent checks in its next command), so that the run is over when the
// command is, and its background jobs still end with the sandbox.
//
// The keeper is pid 1 of a process namespace of its own, with a fresh /proc: the command
// sees and signals only the sandbox's processes, a stop reaches every one of them, and
// when the keeper ends the kernel ends every process of the namespace, a setsid or
// double-forked one included. Under Landlock the leader enters that namespace and forks
// the keeper into it. Under bubblewrap the leader's child runs bubblewrap, which makes
// the namespace and starts this program again as its init (keepInside), so that the
// keeper can also apply what only holds once bubblewrap's mounts are made; bubblewrap
// tells the leader the keeper's id. Where no namespace can be entered, the keeper is a
// subreaper: whatever the command orphans becomes its child, and it ends them all at its
// end.
//
// The keeper ends, taking everything with it, when nothing but itself remains; when asked
// (SIGTERM: everything gets SIGTERM, and SIGKILL after a grace; the leader passes its own
// SIGTERM on, so a cancel of the run reaches it); when its parent dies while the command
// runs (the leader, or under bubblewrap bubblewrap, which dies with the leader); and when
// the application ends however it ends, a kill included: it holds the read end of a pipe
// whose write end only the application holds (lifeline()).
//
// Between fork and exec a child of a threaded program may make system calls only: every
// function here but lifeline() runs in such a child and allocates nothing.
namespace SandboxInit {

// What the sandbox's processes tell the application through the status pipe, which
// closes when the command was exec'd: a failure (`value` holds errno), the keeper's
// process id (`value`), which comes first, and under bubblewrap `inside`: the keeper runs
// in the sandbox bubblewrap finished making (without it, bubblewrap failed to make it).
enum class Step : int { setup, keyring, namespaces, mask, folder, landlock, exec, processes, keeper, inside };
struct Report {
    Step step;
    int value;
};

// Reports the failure of `step` with errno and exits.
[[noreturn]] void fail(int status, Step step);

// Marks every descriptor from 3 on close-on-exec.
void closeAllOnExec();

// The application's pipe: the write end stays open (close-on-exec) until the application
// ends; every keeper holds the read end. Made on first use, before any fork.
struct Lifeline {
    int read = -1;
    int write = -1;
};
const Lifeline& lifeline();

struct Plan {
    int status = -1;           // the status pipe's write end
    int lifeline = -1;         // the lifeline's read end
    int lifelineWrite = -1;    // its write end, which the leader closes first
    int reportRead = -1;       // the pipe on which the keeper tells the leader how the
    int reportWrite = -1;      // command ended (Outcome)
    bool ownNamespace = false; // the keeper is the init of a new process namespace
    // The keeper runs inside bubblewrap: the leader's child runs `start` at once, which
    // execs bubblewrap, and bubblewrap writes the keeper's id on `infoWrite` ("child-pid").
    bool keeperInBubblewrap = false;
    int infoRead = -1;
    int infoWrite = -1;
    // The namespace's /proc is mounted already (bubblewrap's), not the keeper's to mount.
    bool procMounted = false;
};

// In the leader, with everything of the sandbox but the command's own last steps done:
// forks the keeper, which forks the command and runs `start(context)` there (it execs or
// fails through `fail`), or with keeperInBubblewrap forks the child that runs `start`
// (bubblewrap) and learns the keeper's id from bubblewrap. The leader then mirrors the
// command's end: it exits with the command's status, or dies of its signal. Never returns.
[[noreturn]] void lead(const Plan& plan, void (*start)(const void* context), const void* context);

// In this program started again by bubblewrap as the init of its process namespace: the
// keeper itself, which reports `inside`, forks the command and runs `startCommand(context)`
// there. Never returns.
[[noreturn]] void keepInside(const Plan& plan, void (*startCommand)(const void* context), const void* context);

} // namespace SandboxInit
