/*
 * Indexes one turn's tool definitions by name and answers whether a called name reaches one of
 * them, and with which parameters. Both questions go through offeredName(), which tries the name
 * as written and then the registry's own name for it.
 */
#include "services/ai/OfferedTools.h"

#include "services/tools/ToolRegistry.h"

QJsonObject toolFunction(const QJsonValue& definition)
{
    const QJsonValue function = definition.toObject().value(QStringLiteral("function"));
    return function.isObject() ? function.toObject() : definition.toObject();
}

OfferedTools::OfferedTools(const std::optional<QJsonArray>& tools)
    : m_any(!tools)
{
    // No list sets m_any and accepts every name; an empty list leaves both members blank and
    // accepts none.
    if (!tools)
        return;
    for (const QJsonValue& entry : *tools) {
        const QJsonObject source = toolFunction(entry);
        const QJsonValue name = source.value(QStringLiteral("name"));
        // A definition without a text name is left out, and a repeated name keeps its last schema.
        if (name.isString())
            m_parameters.insert(name.toString(), source.value(QStringLiteral("parameters")).toObject());
    }
}

std::optional<QString> OfferedTools::offeredName(const QString& name) const
{
    if (m_parameters.contains(name))
        return name;
    // Another name of an offered tool: the dispatcher takes it the same way.
    if (const std::optional<ToolSpec> tool = ToolRegistry::shared().tool(name); tool && m_parameters.contains(tool->name))
        return tool->name;
    return std::nullopt;
}

bool OfferedTools::accepts(const QString& name) const
{
    return m_any || offeredName(name).has_value();
}

QJsonObject OfferedTools::parametersOf(const QString& name) const
{
    const std::optional<QString> offered = offeredName(name);
    return offered ? m_parameters.value(*offered) : QJsonObject();
}
