#pragma once

#include "services/tools/ToolResult.h"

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

// A failed call, a build that ran and failed, or a call whose output (a command's, a
// compiler's) reports "error:": such a result is the run's last build error.
inline bool errorMarked(const ToolResult& result)
{
    return !result.ok || !buildSucceeded(result).value_or(true)
        || result.text.toLower().contains(QLatin1String("error:"));
}

} // namespace ToolResultReading
