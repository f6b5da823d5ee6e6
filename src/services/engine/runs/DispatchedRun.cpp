#include "services/engine/runs/DispatchedRun.h"

namespace DispatchedRun {

QString dispatchedWorkPrompt(const QString& context, const QString& projectRoot, const QString& prompt)
{
    if (context.isEmpty())
        return prompt;
    // A background job without a project names no folder rather than an empty one.
    const QString folder =
        projectRoot.isEmpty() ? QString() : QStringLiteral("\n\nProject folder: ") + projectRoot;
    return context + folder + QStringLiteral("\n\nUser task:\n") + prompt;
}

} // namespace DispatchedRun
