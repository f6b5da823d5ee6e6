// The end-to-end harness reads which route the foreground run took from a file of its
// own; outside that mode nothing is written.

#include "services/engine/AgentEngine.h"

#include "services/ai/RouteLog.h"

void AgentEngine::e2eDiag(const QString& line)
{
    RouteLog::appendDiagnostic(line);
}
