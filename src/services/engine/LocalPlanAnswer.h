#pragma once

#include <QString>

class ActivityRecorder;
class ChatSessionController;

// A local tool plan's summary standing as the foreground run's answer.
namespace LocalPlanAnswer {

// "checkmark.circle" for a summary that begins with "✅", else "xmark.circle.fill".
QString activityIcon(const QString& summary);

// The summary as an assistant row, then the "Finished" / "Direct action" activity.
void show(ChatSessionController& sessions, ActivityRecorder& activity, const QString& summary);

} // namespace LocalPlanAnswer
