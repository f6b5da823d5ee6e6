#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <QStringList>
#include <optional>

class CancelToken;

// Two small tools for questions a model should not compute in its head: arithmetic,
// evaluated by python3 after the expression is stripped to digits and arithmetic signs
// (so that nothing but arithmetic can run), and a fixed-form Earth-to-Mars transfer
// report saved in the projects folder. Both block their thread (worker threads only).
namespace ScienceCalculator {

// The interpreter's printed value, its "Error: ..." line, the shell runner's text, or
// "Error: empty expression".
ToolResult compute(const QString& expression, const CancelToken* cancel = nullptr);

// Saves the report as "mars-mission-<year>.txt" in the projects folder and returns
// "✅ Mars mission plan saved → <path>" with the report. No year: the current one.
ToolResult marsMissionPlan(std::optional<int> departureYear);

// The parts, for the tests.
QString marsTransferReport(int launchYear);
QStringList upcomingWindows(int fromYear, double synodicDays, int count);

} // namespace ScienceCalculator
