#pragma once

#include <QCoroTask>
#include <memory>

class ForegroundWalk;
struct ForegroundParts;
struct ForegroundRun;

// The foreground route for an edit of an existing project: one fast agent loop on its
// own job row, then the check that the planned edit and build really happened and the
// job's on-complete actions.
class CodeEditRoute {
public:
    CodeEditRoute(const ForegroundParts& parts, ForegroundWalk& walk) : m_parts(parts), m_walk(walk) {}

    // The code edit; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);

private:
    const ForegroundParts& m_parts;
    ForegroundWalk& m_walk;
};
