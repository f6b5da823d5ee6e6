#pragma once

#include <QString>

// The names of the internal feature audit tool (ToolExecutor::declareSystemAuditTool) that other
// code calls by name, written once: the tools' declarations and the plans that call them read them
// from here.
namespace SystemAuditTool {
inline constexpr QLatin1StringView duziveSystemAudit{"duzive_system_audit"};
} // namespace SystemAuditTool
