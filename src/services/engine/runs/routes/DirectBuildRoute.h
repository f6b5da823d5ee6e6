#pragma once

#include <QCoroTask>
#include <memory>

class ForegroundWalk;
struct ForegroundParts;
struct ForegroundRun;

// The AI direct build and the fast Mac build: one coding agent writes the whole app.
class DirectBuildRoute {
public:
    DirectBuildRoute(const ForegroundParts& parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // Prepares the single-coder build (prompt additions, project folder) and hands it to
    // the worker routes; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);

private:
    const ForegroundParts& m_parts;
    ForegroundWalk& m_walk;
};
