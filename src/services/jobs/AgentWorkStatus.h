#pragma once

#include <QString>
#include <optional>

// The present-tense sub-status line of a task row. Pure.
namespace AgentWorkStatus {
// The line for a progress phase and its detail; `projectName` names the project being
// built (the detail stands in for it when absent), `buildAttempt` counts Xcode builds
// (0 when not building).
QString subStatus(const QString& phase, const QString& detail,
                  const std::optional<QString>& projectName, int buildAttempt);
} // namespace AgentWorkStatus
