#pragma once

#include "services/engine/sessions/SessionRuns.h"

class RunController;

// The runs' side of the chat sessions, handed on to the runs as it is.
class AgentEngineSessionRuns final : public SessionRuns {
public:
    // `runs` must outlive this; it may still be under construction when this is made.
    explicit AgentEngineSessionRuns(RunController& runs) : m_runs(runs) {}

    void stop() override;
    void clearStaleAgentWorkIfCasualSession() override;
    void releaseStaleAgentRunIfNeeded() override;
    void startFollowUp(QCoro::Task<void> task) override;
    const AgentSessionStats& stats() const override;

private:
    RunController& m_runs;
};
