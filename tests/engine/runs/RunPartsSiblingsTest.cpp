#include "services/engine/AgentEngine.h"
#include "services/engine/entry/RequestEntry.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/runs/ForegroundParts.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/engine/runs/RunController.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/RunParts.h"
#include "services/engine/runs/RunPartsAccess.h"
#include "services/engine/runs/RunWatchdogs.h"
#include "services/engine/runs/ThinkingPanel.h"
#include "services/engine/runs/TodoQueueDriver.h"
#include "services/engine/runs/WorkerMissionEnd.h"
#include "services/engine/runs/routes/AgentLoopRoute.h"
#include "services/engine/runs/routes/ChatReplyRoutes.h"
#include "services/engine/runs/routes/ChatReplyWriter.h"
#include "services/engine/runs/routes/CodeEditRoute.h"
#include "services/engine/runs/routes/DirectBuildRoute.h"
#include "services/engine/runs/routes/ImageWritingRoutes.h"
#include "services/engine/runs/routes/PlanOptionsRoute.h"
#include "services/engine/runs/routes/ResearchFirstRoute.h"
#include "services/engine/runs/routes/WorkerRoutes.h"

#include "support/RunPartsSeed.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace {

// What a parts list holds is read from outside, as a compiler would fill it: a probe
// that turns into a reference to any type, or to any type but the forbidden ones. A
// list can be brace-filled with as many probes as it has members; it still can with the
// narrower probe only when none of its members is of a forbidden type.
template <typename... Forbidden>
struct ProbeBut {
    template <typename T>
        requires(!(std::is_same_v<std::remove_cv_t<T>, Forbidden> || ...))
    operator T&() const;
};
using AnyPart = ProbeBut<>;

template <typename S, typename Probe, std::size_t... I>
constexpr bool filledBy(std::index_sequence<I...>)
{
    return requires { S{(void(I), Probe{})...}; };
}

// The number of members: the most probes the list takes (every list here has fewer
// than 40, and a reference member cannot be left out).
template <typename S, std::size_t N = 40>
constexpr std::size_t memberCount()
{
    if constexpr (N == 0)
        return 0;
    else if constexpr (filledBy<S, AnyPart>(std::make_index_sequence<N>{}))
        return N;
    else
        return memberCount<S, N - 1>();
}

// True when `S` has members and none is one of `Forbidden`.
template <typename S, typename... Forbidden>
constexpr bool holdsNone()
{
    constexpr std::size_t n = memberCount<S>();
    return n > 0 && filledBy<S, ProbeBut<Forbidden...>>(std::make_index_sequence<n>{});
}

// The runs themselves and every part they compose.
#define RUN_PARTS                                                                                               \
    ForegroundRunner, BackgroundJobs, RunBuildState, TodoQueueDriver, QueuedPrompt, PlanChoice, RunWatchdogs, \
        WorkerMissionEnd, ThinkingPanel, ForegroundWalk

// Whether `call` compiles on `T` from here, where a part or a route would stand.
#define REACHABLE(name, call) \
    template <typename T>     \
    constexpr bool name = requires(T& r) { call; };

REACHABLE(foreground, r.foreground())
REACHABLE(background, r.background())
REACHABLE(build, r.build())
REACHABLE(todos, r.todos())
REACHABLE(queued, r.queued())
REACHABLE(watchdogs, r.watchdogs())
REACHABLE(planChoice, r.planChoice())
REACHABLE(missionEnd, r.missionEnd())
REACHABLE(thinking, r.thinking())
REACHABLE(walk, r.foregroundWalk())
REACHABLE(engineParts, r.parts())

// Whether `call` on a `T&` compiles from here and hands out something that can be
// changed: a reference to a non-const object.
template <typename R>
concept Changeable = std::is_lvalue_reference_v<R> && !std::is_const_v<std::remove_reference_t<R>>;
#define CHANGEABLE(name, call) \
    template <typename T>      \
    constexpr bool name = requires(T& r) {       \
        { call } -> Changeable;                  \
    };

CHANGEABLE(changeForeground, r.foreground())
CHANGEABLE(changeBackground, r.background())
CHANGEABLE(changeBuild, r.build())
CHANGEABLE(changeTodos, r.todos())
CHANGEABLE(changeQueued, r.queued())
CHANGEABLE(changePlanChoice, r.planChoice())

// The composition's own names for the parts, private to it (RunPartsAccess).
REACHABLE(ownForeground, RunPartsAccess::foreground(r))
REACHABLE(ownBackground, RunPartsAccess::background(r))
REACHABLE(ownBuild, RunPartsAccess::build(r))
REACHABLE(ownQueued, RunPartsAccess::queued(r))
REACHABLE(ownWatchdogs, RunPartsAccess::watchdogs(r))
REACHABLE(ownTodos, RunPartsAccess::todos(r))
REACHABLE(ownPlanChoice, RunPartsAccess::planChoice(r))
REACHABLE(ownMissionEnd, RunPartsAccess::missionEnd(r))
REACHABLE(ownThinking, RunPartsAccess::thinking(r))
REACHABLE(ownWalk, RunPartsAccess::walk(r))
REACHABLE(ownEngineParts, RunPartsAccess::engineParts(r))

#undef CHANGEABLE
#undef REACHABLE

// A route or run part reaches another run part only through the references its own
// constructor lists: the engine's parts they share hold no run part and not the runs,
// and no part's siblings hold the runs, only the flows that cross them.
TEST(RunPartsSiblings, NoPartReachesThePartsItIsNotGiven)
{
    // The engine's parts shared by the walk, its routes and the run parts.
    static_assert(holdsNone<ForegroundParts, RunController, RUN_PARTS>());
    static_assert(holdsNone<RunParts, RunController, RUN_PARTS>());
    // Each part's own list: the siblings it names, never the runs.
    static_assert(holdsNone<BackgroundJobs::Siblings, RunController>());
    static_assert(holdsNone<TodoQueueDriver::Siblings, RunController>());
    static_assert(holdsNone<RunWatchdogs::Siblings, RunController>());
    static_assert(holdsNone<WorkerMissionEnd::Siblings, RunController>());
    static_assert(holdsNone<ThinkingPanel::Siblings, RunController>());
    static_assert(holdsNone<ForegroundWalk::Siblings, RunController>());
    // Each route's own list names what it touches: never the runs, nor a whole list of
    // the engine's parts.
    static_assert(holdsNone<AgentLoopRoute::Parts, RunController, ForegroundParts, RunParts, ForegroundWalk>());
    static_assert(holdsNone<ChatReplyRoutes::Parts, RunController, ForegroundParts, RunParts, RUN_PARTS>());
    static_assert(holdsNone<ChatReplyWriter::Parts, RunController, ForegroundParts, RunParts, RUN_PARTS>());
    static_assert(holdsNone<CodeEditRoute::Parts, RunController, ForegroundParts, RunParts, ForegroundWalk>());
    static_assert(holdsNone<DirectBuildRoute::Parts, RunController, ForegroundParts, RunParts, RUN_PARTS>());
    static_assert(holdsNone<ImageWritingRoutes::Parts, RunController, ForegroundParts, RunParts, RUN_PARTS>());
    static_assert(holdsNone<PlanOptionsRoute::Parts, RunController, ForegroundParts, RunParts, ForegroundWalk>());
    static_assert(holdsNone<ResearchFirstRoute::Parts, RunController, ForegroundParts, RunParts, ForegroundWalk>());
    static_assert(holdsNone<WorkerRoutes::Parts, RunController, ForegroundParts, RunParts, ForegroundWalk>());
    // Request entry is handed the to-do queue and the watchdogs, and no other run part.
    static_assert(holdsNone<RequestEntry::Siblings, RunController, ForegroundRunner, BackgroundJobs, RunBuildState,
                            QueuedPrompt, PlanChoice, WorkerMissionEnd, ThinkingPanel, ForegroundWalk>());

    // The flows hand out no part, not even to read: each check fails for want of the
    // accessor, not for a mistyped call (the seed below has every one of them).
    static_assert(!foreground<RunFlows> && !background<RunFlows> && !build<RunFlows> && !todos<RunFlows>);
    static_assert(!queued<RunFlows> && !watchdogs<RunFlows> && !planChoice<RunFlows> && !missionEnd<RunFlows>);
    static_assert(!thinking<RunFlows> && !walk<RunFlows> && !engineParts<RunFlows>);

    // The probe itself: a list that holds the runs is caught, one that holds a run part
    // is caught only where that part is forbidden.
    struct HoldsRuns {
        LiveState& live;
        RunController& runs;
    };
    struct HoldsJobs {
        const BackgroundJobs& background;
        RunFlows& flows;
    };
    static_assert(memberCount<HoldsRuns>() == 2 && !holdsNone<HoldsRuns, RunController>());
    static_assert(holdsNone<HoldsJobs, RunController>() && !holdsNone<HoldsJobs, RunController, RUN_PARTS>());
    SUCCEED();
}

// Outside the composition (the engine, its adaptors and the tests' seed) the runs, even
// held as a non-const reference, hand out their parts to be read only; what changes a
// part is a command, a flow or an operation of the engine. The engine hands out no part
// of the runs of its own.
TEST(RunPartsSiblings, NoPartIsChangeableThroughTheRunsOutsideTheComposition)
{
    // Read: yes; changed: no.
    static_assert(foreground<RunController> && background<RunController> && build<RunController>
                  && todos<RunController> && queued<RunController> && planChoice<RunController>);
    static_assert(!changeForeground<RunController> && !changeBackground<RunController> && !changeBuild<RunController>
                  && !changeTodos<RunController> && !changeQueued<RunController>
                  && !changePlanChoice<RunController>);
    // The parts with nothing to read are not handed out at all, nor the engine's parts.
    static_assert(!watchdogs<RunController> && !missionEnd<RunController> && !thinking<RunController>
                  && !walk<RunController> && !engineParts<RunController>);
    // The composition's own accessors are private.
    static_assert(!ownForeground<RunController> && !ownBackground<RunController> && !ownBuild<RunController>
                  && !ownQueued<RunController> && !ownWatchdogs<RunController> && !ownTodos<RunController>);
    static_assert(!ownPlanChoice<RunController> && !ownMissionEnd<RunController> && !ownThinking<RunController>
                  && !ownWalk<RunController> && !ownEngineParts<RunController>);
    // Nor does the engine hand out the runs' walk beside them.
    static_assert(!walk<AgentEngine>);

    // The control: the seed, a friend, hands out every part to be changed, so each check
    // above fails for the access and the constness, not for a mistyped call.
    static_assert(changeForeground<RunPartsSeed> && changeBackground<RunPartsSeed> && changeBuild<RunPartsSeed>
                  && changeTodos<RunPartsSeed> && changeQueued<RunPartsSeed> && changePlanChoice<RunPartsSeed>);
    static_assert(watchdogs<RunPartsSeed> && missionEnd<RunPartsSeed> && thinking<RunPartsSeed>
                  && walk<RunPartsSeed> && engineParts<RunPartsSeed>);
    SUCCEED();
}

#undef RUN_PARTS

} // namespace
