/*
 * Decides whether a call waits for the user's answer and what the question shows.
 * confirmRemoteCall leaves the decision to confirmsHere, then passes the tool's name and the text
 * from mainArgumentOf to RemoteWorkConfirmation and returns its answer unchanged.
 */
#include "services/tools/ToolRemoteConfirmation.h"

#include "services/foundation/RemoteWorkConfirmation.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolRegistry.h"

#include <QStringList>

namespace ToolExecutor {

bool confirmsHere(const QString& name, RequestOrigin origin)
{
    if (!RemoteWorkConfirmation::isNeeded(origin))
        return false;
    // A name the registry does not know yields no spec, so it counts as needing no confirmation.
    const std::optional<ToolSpec> declared = ToolRegistry::shared().tool(name);
    return declared && declared->confirmWhenRemote;
}

std::optional<QString> confirmRemoteCall(const ToolCall& call)
{
    // Without a context there is no origin to judge, so the call passes unasked.
    if (!call.context || !confirmsHere(call.name, call.context->origin))
        return std::nullopt;
    return RemoteWorkConfirmation::refusalUnlessAllowed(call.context->origin, {call.name, mainArgumentOf(call.args)},
                                                        call.cancel);
}

QString mainArgumentOf(const ToolArgs& args)
{
    // The order is the priority: a call with both "path" and "command" is named by its path.
    static const QStringList keys{QStringLiteral("path"),   QStringLiteral("command"),      QStringLiteral("url"),
                                  QStringLiteral("host"),   QStringLiteral("project_path"), QStringLiteral("name"),
                                  QStringLiteral("target"), QStringLiteral("source")};
    for (const QString& key : keys) {
        const QString value = str(args, key);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

} // namespace ToolExecutor
