#pragma once

#include <QCoroTask>
#include <memory>

class BackgroundJobs;
class PlanChoice;
struct ForegroundParts;
struct ForegroundRun;

// In the plan chat mode an action request waits for the user: the architect model drafts
// three approaches, the chat offers them, and the user picks one, skips, or runs them
// all as background jobs.
class PlanOptionsRoute {
public:
    // `planChoice` waits for the user's answer; "Run all" puts the plans on `background`.
    PlanOptionsRoute(const ForegroundParts& parts, PlanChoice& planChoice, BackgroundJobs& background)
        : m_parts(parts), m_planChoice(planChoice), m_background(background)
    {
    }

    // Three plans and the user's choice; true when the run ended ("Run all"), false when
    // the walk goes on to the parallel workers (a plan picked, skipped, or no plans
    // offered).
    QCoro::Task<bool> run(std::shared_ptr<ForegroundRun> run);

private:
    const ForegroundParts& m_parts;
    PlanChoice& m_planChoice;
    BackgroundJobs& m_background;
};
