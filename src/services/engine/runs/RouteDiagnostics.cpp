#include "services/engine/runs/RouteDiagnostics.h"

#include "services/ai/RouteLog.h"

namespace RouteDiagnostics {

void e2eDiag(const QString& line)
{
    RouteLog::appendDiagnostic(line);
}

} // namespace RouteDiagnostics
