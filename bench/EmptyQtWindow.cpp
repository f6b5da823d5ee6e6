// The floor of a cold start and of an idle window: an empty QMainWindow, shown at the
// size the agent-run benchmark gives the application, that prints the monotonic time of
// its first painted frame ("FIRST_FRAME <ns>"). It then ends, or with "--stay" goes on
// running until it is stopped (the idle floor). Started by duzive_agent_bench.

#include "agentrun/BenchClock.h"
#include "agentrun/FirstFrameWatch.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool stay = QCoreApplication::arguments().contains(QStringLiteral("--stay"));
    QMainWindow window;
    window.resize(1400, 900);
    new FirstFrameWatch(&window, [stay] {
        std::printf("FIRST_FRAME %lld\n", static_cast<long long>(BenchClock::monotonicNs()));
        std::fflush(stdout);
        if (!stay)
            std::_Exit(0);
    });
    window.show();
    return QApplication::exec();
}
