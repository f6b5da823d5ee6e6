#pragma once

#include <QCoroTask>
#include <memory>

class AgentEngine;
struct ForegroundRun;

// The foreground route for an edit of an existing project: one fast agent loop on its
// own job row, then the check that the planned edit and build really happened and the
// job's on-complete actions.
class CodeEditRoute {
public:
    explicit CodeEditRoute(AgentEngine& engine) : m_engine(engine) {}

    // The code edit; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);

private:
    AgentEngine& m_engine;
};
