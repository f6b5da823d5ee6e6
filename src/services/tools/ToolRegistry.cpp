#include "services/tools/ToolRegistry.h"

ToolRegistry& ToolRegistry::shared()
{
    static ToolRegistry registry;
    return registry;
}

bool ToolRegistry::add(ToolSpec spec)
{
    std::lock_guard lock(m_mutex);
    const auto existing = m_byName.constFind(spec.name);
    const qsizetype slot = existing == m_byName.constEnd() ? m_specs.size() : *existing;
    if (existing != m_byName.constEnd() && m_specs.at(slot).name != spec.name)
        return false;
    for (const QString& name : spec.names()) {
        const auto owner = m_byName.constFind(name);
        if (owner != m_byName.constEnd() && *owner != slot)
            return false;
    }
    if (slot == m_specs.size()) {
        m_specs.append(spec);
    } else {
        for (const QString& name : m_specs.at(slot).names())
            m_byName.remove(name);
        m_specs[slot] = spec;
    }
    for (const QString& name : spec.names())
        m_byName.insert(name, slot);
    ++m_generation;
    return true;
}

bool ToolRegistry::setHandler(const QString& mainName, ToolExecutor::ToolHandler handler)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byName.constFind(mainName);
    if (it == m_byName.constEnd() || m_specs.at(*it).name != mainName)
        return false;
    m_specs[*it].handler = std::move(handler);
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
    if (it == m_byName.constEnd() || m_specs.at(*it).name != mainName)
        return {};
    return m_specs.at(*it).handler;
}

std::optional<ToolSpec> ToolRegistry::spec(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byName.constFind(name);
    if (it == m_byName.constEnd())
        return std::nullopt;
    return m_specs.at(*it);
}

ToolKind ToolRegistry::kindOf(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byName.constFind(name);
    return it == m_byName.constEnd() ? ToolKind::other : m_specs.at(*it).kind;
}

QList<ToolSpec> ToolRegistry::specs() const
{
    std::lock_guard lock(m_mutex);
    return m_specs;
}

quint64 ToolRegistry::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}
