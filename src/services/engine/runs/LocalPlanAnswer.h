#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

class ActivityRecorder;
class ChatSessionController;

// A local tool plan's summary standing as the foreground run's answer.
namespace LocalPlanAnswer {

// "checkmark.circle" for a plan that succeeded, else "xmark.circle.fill".
QString activityIcon(const ToolResult& summary);

// The summary's text as an assistant row, then the "Finished" / "Direct action" activity.
void show(ChatSessionController& sessions, ActivityRecorder& activity, const ToolResult& summary);

} // namespace LocalPlanAnswer
