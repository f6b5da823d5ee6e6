#include "services/tools/ToolPresentation.h"

#include "services/tools/ToolRegistry.h"

ToolPresentation presentationOfTool(const QString& calledName)
{
    const std::optional<ToolSpec> spec = ToolRegistry::shared().spec(calledName);
    return spec ? spec->presentation : ToolPresentation{};
}
