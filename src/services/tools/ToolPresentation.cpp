#include "services/tools/ToolPresentation.h"

#include "services/tools/ToolRegistry.h"

ToolPresentation presentationOfTool(const QString& calledName)
{
    const std::optional<ToolSpec> declared = ToolRegistry::shared().tool(calledName);
    return declared ? declared->presentation : ToolPresentation{};
}
