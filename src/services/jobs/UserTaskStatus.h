#pragma once

#include <QString>
#include <optional>

// Where a to-do stands.
enum class UserTaskStatus { pending, running, completed, cancelled, failed };

QString toRaw(UserTaskStatus status); // the case name
// Exact, case-sensitive match; any other text gives nothing.
std::optional<UserTaskStatus> userTaskStatusFromRaw(const QString& raw);
