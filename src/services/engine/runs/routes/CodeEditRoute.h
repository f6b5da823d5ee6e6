#pragma once

#include <QCoroTask>
#include <memory>

class BackgroundJobs;
class ForegroundRunner;
class ForegroundWalk;
class RunBuildState;
class RunFlows;
struct ForegroundParts;
struct ForegroundRun;

// The foreground route for an edit of an existing project: one fast agent loop on its
// own job row, then the check that the planned edit and build really happened and the
// job's on-complete actions.
class CodeEditRoute {
public:
    // The run parts the edit works with: the foreground run's parsed request, the job
    // list its row joins, the build counters its check reads, and the agent loop's road.
    struct Siblings {
        const ForegroundRunner& foreground;
        BackgroundJobs& background;
        const RunBuildState& build;
        RunFlows& flows;
    };

    CodeEditRoute(const ForegroundParts& parts, ForegroundWalk& walk, Siblings siblings)
        : m_parts(parts), m_walk(walk), m_siblings(siblings)
    {
    }

    // The code edit; always ends the run.
    QCoro::Task<void> run(std::shared_ptr<ForegroundRun> run);

private:
    const ForegroundParts& m_parts;
    ForegroundWalk& m_walk;
    const Siblings m_siblings;
};
