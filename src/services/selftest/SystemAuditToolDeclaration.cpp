#include "services/selftest/SystemAuditToolDeclaration.h"

#include "services/selftest/AgentSystemAuditService.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareSystemAuditTool(ToolRegistry& registry)
{
    // Not offered to models: the local repair plans call it by name.
    registry.add({.name = SystemAuditTool::duziveSystemAudit,
                  .handler =
                      [](const ToolCall& call) {
                          return ToolResult::success(
                              AgentSystemAuditService::run(call.projectRoot, call.context->feed, call.context->thought));
                      },
                  .showsTerminal = true});
}

} // namespace ToolExecutor
