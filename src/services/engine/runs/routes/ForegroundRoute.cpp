#include "services/engine/runs/routes/ForegroundRoute.h"

namespace ForegroundRouteAnswer {

// Each takes the route's task by value: the task lives in this frame, whatever the row's
// caller does with its temporaries.
QCoro::Task<RouteAnswer> taken(QCoro::Task<void> route)
{
    co_await route;
    co_return RouteAnswer::taken;
}

QCoro::Task<RouteAnswer> takenWhen(QCoro::Task<bool> route)
{
    const bool ended = co_await route;
    co_return ended ? RouteAnswer::taken : RouteAnswer::declined;
}

QCoro::Task<RouteAnswer> takenWhen(bool ended)
{
    co_return ended ? RouteAnswer::taken : RouteAnswer::declined;
}

} // namespace ForegroundRouteAnswer
