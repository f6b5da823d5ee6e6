#pragma once

#include <QCoroTask>
#include <memory>

class AgentEngine;
struct ForegroundRun;

// The AI direct build and the fast Mac build: one coding agent writes the whole app.
class DirectBuildRoute {
public:
    explicit DirectBuildRoute(AgentEngine& engine) : m_engine(engine) {}

    // Prepares the single-coder build (prompt additions, project folder) and hands it to
    // the worker routes; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);

private:
    AgentEngine& m_engine;
};
