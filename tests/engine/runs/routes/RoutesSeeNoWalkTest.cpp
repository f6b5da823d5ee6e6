// No route holds the walk: each is made from the parts it lists, and none of those lists
// names the walk (RunPartsSiblingsTest checks the lists), so a route that cannot finish
// declines, and the walk goes on, instead of reaching a sibling through the walk.
#include "services/engine/runs/ForegroundWalk.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

TEST(RoutesSeeNoWalk, EachRouteIsMadeFromItsOwnPartsAlone)
{
    // Made from the parts it lists; the walk only composes them.
    static_assert(std::is_constructible_v<AgentLoopRoute, AgentLoopRoute::Parts>);
    static_assert(std::is_constructible_v<ChatReplyRoutes, ChatReplyRoutes::Parts>);
    static_assert(std::is_constructible_v<ChatReplyWriter, ChatReplyWriter::Parts>);
    static_assert(std::is_constructible_v<CodeEditRoute, CodeEditRoute::Parts>);
    static_assert(std::is_constructible_v<DirectBuildRoute, DirectBuildRoute::Parts>);
    static_assert(std::is_constructible_v<ImageWritingRoutes, ImageWritingRoutes::Parts>);
    static_assert(std::is_constructible_v<PlanOptionsRoute, PlanOptionsRoute::Parts>);
    static_assert(std::is_constructible_v<ResearchFirstRoute, ResearchFirstRoute::Parts>);
    static_assert(std::is_constructible_v<WorkerRoutes, WorkerRoutes::Parts>);
    // And not beside the walk, as the routes that reached their siblings through it were.
    static_assert(!std::is_constructible_v<AgentLoopRoute, AgentLoopRoute::Parts, ForegroundWalk&>);
    static_assert(!std::is_constructible_v<ChatReplyRoutes, ChatReplyRoutes::Parts, ForegroundWalk&>);
    static_assert(!std::is_constructible_v<CodeEditRoute, CodeEditRoute::Parts, ForegroundWalk&>);
    static_assert(!std::is_constructible_v<DirectBuildRoute, DirectBuildRoute::Parts, ForegroundWalk&>);
    static_assert(!std::is_constructible_v<ImageWritingRoutes, ImageWritingRoutes::Parts, ForegroundWalk&>);
    static_assert(!std::is_constructible_v<ResearchFirstRoute, ResearchFirstRoute::Parts, ForegroundWalk&>);
    static_assert(!std::is_constructible_v<WorkerRoutes, WorkerRoutes::Parts, ForegroundWalk&>);
    static_assert(!std::is_constructible_v<AgentLoopRoute, ForegroundWalk&>
                  && !std::is_constructible_v<WorkerRoutes, ForegroundWalk&>);
    SUCCEED();
}

} // namespace
