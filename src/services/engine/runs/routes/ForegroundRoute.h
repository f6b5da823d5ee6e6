#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

struct ForegroundRun;
struct RequestReading;

// What a route answers the walk: it took the request (the run ends with the outcome it
// set in the run), or it declined and the walk goes on with the next row.
enum class RouteAnswer { taken, declined };

// One row of the foreground route table: the name the route diagnostic gives the row
// that took a request, whether the row applies to the request as read and the run as it
// stands, and the route. A route gets what it uses at construction, never the walk, so
// a route that cannot finish declines instead of calling a sibling.
struct ForegroundRoute {
    const char* name;
    bool (*applies)(const RequestReading& reading, const ForegroundRun& run);
    std::function<QCoro::Task<RouteAnswer>(std::shared_ptr<ForegroundRun>)> run;
};

namespace ForegroundRouteAnswer {

// The answer of a route that always ends the run.
QCoro::Task<RouteAnswer> taken(QCoro::Task<void> route);
// The answer of a route that says whether it ended the run.
QCoro::Task<RouteAnswer> takenWhen(QCoro::Task<bool> route);
// The answer of a route that answered at once.
QCoro::Task<RouteAnswer> takenWhen(bool ended);

} // namespace ForegroundRouteAnswer
