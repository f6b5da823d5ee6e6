// The floor of a cold start: an empty Qt window, shown at the size the agent-run
// benchmark gives the application, that prints the monotonic time of its first painted
// frame ("FIRST_FRAME <ns>") and ends. Started by duzive_agent_bench.

#include "agentrun/BenchClock.h"
#include "agentrun/FirstFrameWatch.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1400, 900);
    new FirstFrameWatch(&window, [] {
        std::printf("FIRST_FRAME %lld\n", static_cast<long long>(BenchClock::monotonicNs()));
        std::fflush(stdout);
        std::_Exit(0);
    });
    window.show();
    return QApplication::exec();
}
