/*
 * Puts a plan's summary into the chat, then logs an activity whose icon depends on the summary's
 * first character.
 */
#include "services/engine/LocalPlanAnswer.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/sessions/ChatSessionController.h"

namespace LocalPlanAnswer {

QString activityIcon(const QString& summary)
{
    // Only the very start counts: a space before the mark already gives the cross.
    return summary.startsWith(QStringLiteral("✅")) ? QStringLiteral("checkmark.circle")
                                                    : QStringLiteral("xmark.circle.fill");
}

void show(ChatSessionController& sessions, ActivityRecorder& activity, const QString& summary)
{
    sessions.appendAppMessage(summary);
    activity.logActivity(activityIcon(summary), QStringLiteral("Finished"), QStringLiteral("Direct action"));
}

} // namespace LocalPlanAnswer
