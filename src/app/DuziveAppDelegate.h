#pragma once

// The application's start-up and end steps around its windows (what starts before the
// first window is a stage of the service table, ServiceLifecycle). Main thread.
namespace DuziveAppDelegate {

// Once the windows exist: every key-capable window placed on screen, raised and
// activated, and attached to the quit coordinator; windows that appear later are
// attached the first time they become active.
void didFinishLaunching();
// A terminate request (the Quit command, a close turned into a quit): asks the user
// through the quit coordinator unless confirmation is suppressed. True when the
// application ends.
bool shouldTerminate();
// The application ends: the orderly shutdown, which does nothing when it already ran.
void willTerminate();
// SIGTERM, SIGINT and SIGHUP end the program through willTerminate and the event loop,
// without a dialog.
void installTerminationSignals();

} // namespace DuziveAppDelegate
