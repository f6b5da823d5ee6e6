#include "support/DeclaredTools.h"

#include "services/tools/ToolRegistry.h"
#include "views/app/ToolDeclarations.h"

void declareAllTools(const QString& sshHost)
{
    ToolDeclarations::declareAll(ToolRegistry::shared(), [sshHost] { return sshHost; });
}
