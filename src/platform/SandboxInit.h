#pragma once

#include <sys/types.h>

// The processes a sandboxed command runs under, our own code and never exec'd: the
// *leader*, which ProcessRunner started and waits for, and the *keeper* below it, which
// starts the command and stays while anything the command left running remains (a dev
// server the agent checks in its next command), so that the run is over when the
// command is, and its background jobs still end with the sandbox.
//
// Under Landlock the keeper is pid 1 of a process namespace of its own, with a fresh
// /proc: the command sees and signals only the sandbox's processes, and when the keeper
// ends the kernel ends every process of the namespace, a setsid or double-forked one
// included. Under bubblewrap (whose own init is pid 1 there) and where no namespace can
// be entered, the keeper is a subreaper: whatever the command orphans becomes its child,
// and it ends them all at its end.
//
// The keeper ends, taking everything with it, when nothing but itself remains; when asked
// (SIGTERM: everything gets SIGTERM, and SIGKILL after a grace; the leader passes its own
// SIGTERM on, so a cancel of the run reaches it); when the leader dies while the command
// runs; and when the application ends however it ends, a kill included: it holds the read
// end of a pipe whose write end only the application holds (lifeline()).
//
// Between fork and exec a child of a threaded program may make system calls only: every
// function here but lifeline() runs in such a child and allocates nothing.
namespace SandboxInit {

// What the sandbox's processes tell the application through the status pipe, which
// closes when the command was exec'd: a failure (`value` holds errno), or the keeper's
// process id (`value`), which comes first.
enum class Step : int { setup, namespaces, mask, folder, landlock, exec, processes, keeper };
struct Report {
    Step step;
    int value;
};

// Reports the failure of `step` with errno and exits.
[[noreturn]] void fail(int status, Step step);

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
    bool ownNamespace = false; // the leader entered a new process namespace
};

// In the leader, with everything of the sandbox but the command's own last steps done:
// forks the keeper, which forks the command and runs `startCommand(context)` there (it
// execs or fails through `fail`). The leader then mirrors the command's end: it exits
// with the command's status, or dies of its signal. Never returns.
[[noreturn]] void lead(const Plan& plan, void (*startCommand)(const void* context), const void* context);

} // namespace SandboxInit
