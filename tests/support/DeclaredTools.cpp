#include "support/DeclaredTools.h"

#include "services/tools/ToolRegistry.h"
#include "services/engine/ToolDeclarations.h"

void declareAllTools(const QString& sshHost)
{
    ToolDeclarations::declareAll(ToolRegistry::shared(), [sshHost] { return sshHost; });
}
