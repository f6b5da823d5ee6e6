/*
 * Tries the sources of a folder one after another and returns at the first hit, with a flag saying
 * whether the chat should follow it. Only the start folder leaves that flag false.
 */
#include "services/engine/runs/ResearchBootstrapRoot.h"

#include "services/generation/ProjectScaffolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectToolDeclarations.h"

#include <QMetaType>

namespace {

// A "path" argument counts only when it is text.
std::optional<QString> bootstrapPathArgument(const LocalIntentRouter::Plan::Step& step)
{
    const QVariant path = step.args.value(QStringLiteral("path"));
    // A missing key yields an invalid QVariant, which fails this test as well.
    if (path.typeId() != QMetaType::QString)
        return std::nullopt;
    return path.toString();
}

} // namespace

namespace ResearchBootstrapRoot {

Choice choose(const LocalIntentRouter::Plan& plan, const QString& prompt, const QString& startRoot)
{
    if (!ProjectScaffolder::looksLikeMultiFeatureBuildRequest(prompt.toLower())) {
        if (const auto calculator = ProjectNameSanitizer::calculatorProjectPath(prompt))
            return {*calculator, true};
    }
    for (const LocalIntentRouter::Plan::Step& step : plan.steps) {
        if (step.name != ProjectTools::buildProject)
            continue;
        if (const auto path = bootstrapPathArgument(step))
            return {*path, true};
        // Only the first build step is asked; if its path is not text, later build steps are not
        // tried.
        break;
    }
    if (!startRoot.isEmpty())
        return {startRoot, false};
    if (!plan.steps.isEmpty()) {
        if (const auto path = bootstrapPathArgument(plan.steps.last()))
            return {*path, true};
    }
    // The start folder is empty by now, so the result is an empty root.
    return {startRoot, false};
}

} // namespace ResearchBootstrapRoot
