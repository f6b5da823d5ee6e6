#pragma once

// In a build with AddressSanitizer, its leak check runs as the process exits and stops
// every thread to read its stack and thread-local data. A thread that is ending at that
// moment can crash the check itself ("Tracer caught signal 11"), and threads do end
// there: Qt starts its threads detached, so a pool's wait for its threads returns while
// they still run their own exit, and the application object's end retires Qt's pools.
namespace ExitLeakCheck {

// Waits (ten seconds at most) until every other thread of the process is asleep, then
// runs the leak check at once; the check at exit is then skipped. Called at the end of
// main, after the application object is gone. Does nothing in a build without the
// sanitizer.
void runOnceThreadsSettle();

} // namespace ExitLeakCheck
