/*
 * Fills the shared tool registry, either with the full catalogue or with bare names.
 */
#include "support/DeclaredTools.h"

#include "services/tools/ToolRegistry.h"
#include "app/ToolDeclarations.h"

void declareAllTools(const QString& sshHost)
{
    // The lambda keeps its own copy of the host.
    ToolDeclarations::declareAll(ToolRegistry::shared(), [sshHost] { return sshHost; });
}

void declareToolNames(const QStringList& names)
{
    for (const QString& name : names) {
        if (ToolRegistry::shared().accepts(name))
            continue;
        ToolSpec tool;
        tool.name = name;
        ToolRegistry::shared().add(tool);
    }
}
