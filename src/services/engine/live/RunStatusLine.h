#pragma once

class AgentEngine;

// The status line under the chat, computed from the foreground run and the job list.
// Main thread only.
class RunStatusLine {
public:
    explicit RunStatusLine(AgentEngine& engine);

    // Says whether the foreground run works (and how many background jobs beside it),
    // else how many background jobs run or wait, else that all is done; an idle engine
    // that still shows itself running keeps the line it has.
    void update();

private:
    AgentEngine& m_engine;
};
