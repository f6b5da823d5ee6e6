#pragma once

#include "models/SystemAuditToolName.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// Declares "duzive_system_audit": the program's internal feature audit, its findings
// reported to the run's live feed and thoughts as each check finishes.
void declareSystemAuditTool(ToolRegistry& registry);

} // namespace ToolExecutor
