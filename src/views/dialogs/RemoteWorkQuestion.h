#pragma once

// Asks the user about work a task from another device wants to run, as a window-modal
// box that does not hold up the main thread: the waiting worker gets the answer when the
// user clicks, and the box closes itself once the answer deadline has passed, when the
// worker has stopped waiting anyway.
namespace RemoteWorkQuestion {

// Makes this box the question RemoteWorkConfirmation asks (at start-up, after the
// dialogs).
void install();

} // namespace RemoteWorkQuestion
