/*
 * Puts a tool plan's result into the chat as the answer and then logs one closing activity, whose
 * icon alone tells success from failure; its wording is the same for both.
 */
#include "services/engine/runs/LocalPlanAnswer.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/sessions/ChatSessionController.h"

namespace LocalPlanAnswer {

QString activityIcon(const ToolResult& summary)
{
    return summary.ok ? QStringLiteral("checkmark.circle") : QStringLiteral("xmark.circle.fill");
}

void show(ChatSessionController& sessions, ActivityRecorder& activity, const ToolResult& summary)
{
    sessions.appendToolAnswer(summary);
    activity.logActivity(activityIcon(summary), QStringLiteral("Finished"), QStringLiteral("Direct action"));
}

} // namespace LocalPlanAnswer
