#pragma once

#include <QString>
#include <optional>

struct AgentSessionStats;
namespace LocalIntentRouter {
struct Plan;
}

// Whether the checks that a planned edit or build really happened passed; the
// reason says what is missing (empty when fulfilled).
struct PlanFulfillment {
    bool fulfilled = true;
    QString reason;
    // Why a planned build was not asked for: it cannot run on this system (empty when
    // no build was waived). The run says so once; the work still counts as done.
    QString notBuiltHere = {};
    bool operator==(const PlanFulfillment&) const = default;

    // Whether the plan really did what it promised, judged on the counters `stats` of
    // its execution and on the files it should have written.
    static PlanFulfillment localPlanFulfilled(const LocalIntentRouter::Plan& plan, const QString& projectRoot,
                                              const AgentSessionStats& stats);
    // Whether the task names exactly one file (a word with a file extension) and that
    // file is none a build compiles, such as a note or a page of documentation.
    static bool asksForOneUncompiledFile(const QString& task);
    // Whether the task asks only for an answer (a search, a listing, an explanation, a
    // question) and names no change: such a task is judged by its answer, never by a
    // file it did not need to write.
    static bool asksOnlyForAnAnswer(const QString& task);
    // Whether a build the plan holds is still owed after the run's calls `stats`: the
    // run changed a source a build compiles, no build of it succeeded or was found unable
    // to run here. `whyNotHere` is the reason the build of `projectRoot` cannot run on
    // this system (its tool missing), when so: then none is owed either.
    static PlanFulfillment plannedBuild(const QString& task, const AgentSessionStats& stats,
                                        const std::optional<QString>& whyNotHere);
};
