#pragma once

#include "services/tools/ToolSpec.h"

#include <QHash>
#include <QList>
#include <QString>
#include <mutex>
#include <optional>

// The declared tools, filled by each area at start-up through its registration function;
// the dispatcher and the catalogue know no area. Safe to read from any thread while
// another declares.
class ToolRegistry {
public:
    // The registry the dispatcher uses.
    static ToolRegistry& shared();

    // Declares a tool; a later declaration under the same main name replaces the earlier
    // one. Refused (false) when one of its names already belongs to another tool.
    bool add(ToolSpec declared);
    // Replaces the handler of a declared tool (tests put scripted implementations in
    // this way); an empty handler makes it "not available" again. False for a name that
    // is not a main name.
    bool setHandler(const QString& mainName, ToolExecutor::ToolHandler handler);
    void remove(const QString& mainName);
    // The handler of a main name, or an empty function.
    ToolExecutor::ToolHandler handler(const QString& mainName) const;

    // The tool answering to an accepted name (main name or alias), or none.
    std::optional<ToolSpec> tool(const QString& name) const;
    // Whether a tool answers to `name` (its main name or an alias).
    bool accepts(const QString& name) const;
    // What a call under an accepted name counts as; `other` for a name no tool answers to.
    ToolKind kindOf(const QString& name) const;
    // Every declared tool, in declaration order.
    QList<ToolSpec> tools() const;
    // Grows with every change, so that what is built from the tools knows to rebuild.
    quint64 generation() const;

private:
    mutable std::mutex m_mutex;
    QList<ToolSpec> m_tools;
    QHash<QString, qsizetype> m_byName; // every accepted name → index in m_tools
    quint64 m_generation = 0;
};
