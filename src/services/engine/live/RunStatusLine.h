#pragma once

#include <QString>

class LiveState;
class LiveStateHost;

// The one writer of the status line under the chat and of the running flag beside it:
// every part that has something to say there says it through here. Main thread only.
class RunStatusLine {
public:
    RunStatusLine(LiveState& live, LiveStateHost& host);

    // The line as given.
    void show(const QString& line);
    // Whether the engine shows itself running.
    void setRunning(bool running);

    // Says whether the foreground run works (and how many background jobs beside it),
    // else how many background jobs run or wait, else that all is done; an idle engine
    // that still shows itself running keeps the line it has.
    void update();

private:
    LiveState& m_live;
    LiveStateHost& m_host;
};
