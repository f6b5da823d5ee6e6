#pragma once

#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QString>

// The one door through which the sub-project toolbar's TestFlight menu reaches the Apple
// distribution: archive, validate the export, upload. Every action answers a result whose
// ok tells the outcome, with the report text the user reads.
namespace SubProjectDistributionActions {

enum class Action { archive, validate, uploadTestFlight };
enum class Platform { iOS, macOS };

// "iOS" or "macOS".
QString platformName(Platform platform);

// Runs `action` for `platform` on the project folder and answers its report.
QCoro::Task<ToolResult> run(Action action, Platform platform, QString projectPath);

} // namespace SubProjectDistributionActions
