#pragma once

// What the status line under the chat says, as its poster decided it: code that acts on
// the line (the silent fixer, the run's end) reads this, never the line's words.
enum class StatusKind {
    progress, // work under way: a run, a step, a percentage, something being made or opened
    waiting,  // nothing runs: the engine waits for the user, or a request waits its turn
    done,     // the work or the request the user made finished
    stopped,  // the user stopped the work, or cancelled a task
    failed,   // the work or the request failed
};
