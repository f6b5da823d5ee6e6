#pragma once

#include <QString>
#include <array>
#include <optional>

// How urgent a to-do is. The declaration order is the rank: high sorts first.
enum class UserTaskPriority { high, normal, low };

QString toRaw(UserTaskPriority priority); // "high", "normal" or "low"
// Exact, case-sensitive match; any other text gives nothing.
std::optional<UserTaskPriority> userTaskPriorityFromRaw(const QString& raw);
// The word the user reads: "High", "Normal" or "Low".
QString label(UserTaskPriority priority);
// Every case in rank order, as the priority picker offers them.
const std::array<UserTaskPriority, 3>& allUserTaskPriorities();
