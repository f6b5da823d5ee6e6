#include "services/tools/ToolRegistry.h"

#include "services/tools/ToolDispatchTable.h"

ToolRegistry& ToolRegistry::shared()
{
    static ToolRegistry registry;
    return registry;
}

bool ToolRegistry::add(const QString& mainName, ToolExecutor::ToolHandler handler)
{
    if (ToolExecutor::mainToolName(mainName) != mainName)
        return false;
    std::lock_guard lock(m_mutex);
    m_handlers.insert(mainName, std::move(handler));
    return true;
}

void ToolRegistry::remove(const QString& mainName)
{
    std::lock_guard lock(m_mutex);
    m_handlers.remove(mainName);
}

ToolExecutor::ToolHandler ToolRegistry::handler(const QString& mainName) const
{
    std::lock_guard lock(m_mutex);
    return m_handlers.value(mainName);
}
