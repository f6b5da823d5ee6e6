#pragma once

#include <QString>

struct AgentSessionStats;
namespace LocalIntentRouter {
struct Plan;
}

// Whether the checks that a planned edit or build really happened passed; the
// reason says what is missing (empty when fulfilled).
struct PlanFulfillment {
    bool fulfilled = true;
    QString reason;
    bool operator==(const PlanFulfillment&) const = default;

    // Whether the plan really did what it promised, judged on the counters `stats` of
    // its execution and on the files it should have written.
    static PlanFulfillment localPlanFulfilled(const LocalIntentRouter::Plan& plan, const QString& projectRoot,
                                              const AgentSessionStats& stats);
    // Whether the task names exactly one file (a word with a file extension) and that
    // file is none a build compiles, such as a note or a page of documentation.
    static bool asksForOneUncompiledFile(const QString& task);
};
