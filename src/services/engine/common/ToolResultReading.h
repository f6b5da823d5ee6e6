#pragma once

#include "services/tools/ToolResult.h"
#include "services/tools/ToolSpec.h"

#include <optional>
#include <variant>

// How the engine reads one tool result: from its typed verdict and effects, never from
// the tool's own wording.
namespace ToolResultReading {

// The verdict of a build the call ran, when it ran one.
inline std::optional<bool> buildSucceeded(const ToolResult& result)
{
    for (const ToolEffect& effect : result.effects)
        if (const auto* build = std::get_if<ToolEffects::BuildFinished>(&effect))
            return build->succeeded;
    return std::nullopt;
}

// Why the build the call asked for could not run on this system, when so: its tool is
// not installed, what it needs cannot be fetched. Such a build is neither a success nor
// a failure of the work.
inline std::optional<QString> notBuiltHere(const ToolResult& result)
{
    for (const ToolEffect& effect : result.effects)
        if (const auto* build = std::get_if<ToolEffects::BuildFinished>(&effect); build && !build->notRunHere.isEmpty())
            return build->notRunHere;
    return std::nullopt;
}

// A failed call, a build that ran and failed, or a call of a tool that answers with a
// program's output (a command's, a compiler's) whose output reports "error:": such a
// result is the run's last build error and counts as no success. Any other tool's text
// is its own wording or what it read (a file, a page), where "error:" says nothing.
// A build that could not run here reports no error: there is nothing to repair.
inline bool errorMarked(const ToolResult& result, const ToolSpec& tool)
{
    if (result.ok && notBuiltHere(result))
        return false;
    return !result.ok || !buildSucceeded(result).value_or(true)
        || (tool.streamsTerminal && result.text.contains(QLatin1String("error:"), Qt::CaseInsensitive));
}

} // namespace ToolResultReading
