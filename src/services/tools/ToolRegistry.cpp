#include "services/tools/ToolRegistry.h"

ToolRegistry& ToolRegistry::shared()
{
    static ToolRegistry registry;
    return registry;
}

bool ToolRegistry::add(ToolSpec declared)
{
    std::lock_guard lock(m_mutex);
    const auto existing = m_byName.constFind(declared.name);
    const qsizetype slot = existing == m_byName.constEnd() ? m_tools.size() : *existing;
    if (existing != m_byName.constEnd() && m_tools.at(slot).name != declared.name)
        return false;
    for (const QString& name : declared.names()) {
        const auto owner = m_byName.constFind(name);
        if (owner != m_byName.constEnd() && *owner != slot)
            return false;
    }
    if (slot == m_tools.size()) {
        m_tools.append(declared);
    } else {
        for (const QString& name : m_tools.at(slot).names())
            m_byName.remove(name);
        m_tools[slot] = declared;
    }
    for (const QString& name : declared.names())
        m_byName.insert(name, slot);
    ++m_generation;
    return true;
}

bool ToolRegistry::setHandler(const QString& mainName, ToolExecutor::ToolHandler handler)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byName.constFind(mainName);
    if (it == m_byName.constEnd() || m_tools.at(*it).name != mainName)
        return false;
    m_tools[*it].handler = std::move(handler);
    ++m_generation;
    return true;
}

void ToolRegistry::remove(const QString& mainName)
{
    setHandler(mainName, {});
}

ToolExecutor::ToolHandler ToolRegistry::handler(const QString& mainName) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byName.constFind(mainName);
    if (it == m_byName.constEnd() || m_tools.at(*it).name != mainName)
        return {};
    return m_tools.at(*it).handler;
}

std::optional<ToolSpec> ToolRegistry::tool(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byName.constFind(name);
    if (it == m_byName.constEnd())
        return std::nullopt;
    return m_tools.at(*it);
}

bool ToolRegistry::accepts(const QString& name) const
{
    const std::lock_guard lock(m_mutex);
    return m_byName.contains(name);
}

ToolKind ToolRegistry::kindOf(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byName.constFind(name);
    return it == m_byName.constEnd() ? ToolKind::other : m_tools.at(*it).kind;
}

QList<ToolSpec> ToolRegistry::tools() const
{
    std::lock_guard lock(m_mutex);
    return m_tools;
}

quint64 ToolRegistry::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}
