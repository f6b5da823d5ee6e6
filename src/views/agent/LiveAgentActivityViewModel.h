#pragma once

#include "models/AgentTodoSnapshot.h"
#include "services/jobs/UserTaskItem.h"
#include "views/agent/DeepReasoningTimelineViewModel.h"

#include <QList>
#include <QString>
#include <optional>

class LiveState;

// The rules of the "Live Agent Activity" panel, free of pixels.
namespace LiveAgentActivityViewModel {

inline constexpr char16_t title[] = u"Live Agent Activity";
inline constexpr char16_t stopAllHelp[] = u"Stop all agent work";
inline constexpr char16_t stopTaskHelp[] = u"Stop this task";

// The red stop badge of both stop buttons: symbol size, square frame, fill opacity and
// corner radius, in points.
struct StopBadgeStyle {
    int symbolPoints;
    int frame;
    double opacity;
    int radius;
};
inline constexpr StopBadgeStyle headerStopBadge{11, 22, 0.85, 4};
inline constexpr StopBadgeStyle rowStopBadge{9, 18, 0.8, 3};

// "Active agents (N)".
QString activeAgentsLabel(qsizetype count);
// The header's status line: the live status, or "Waiting for task…".
QString statusText(const QString& compactLiveStatus);
// "N Working" while the task registry runs tasks; none at 0.
std::optional<QString> workingBadgeText(int runningCount);
bool showsReasoningPanel(bool isRunning, qsizetype traceEventCount, const QString& plannedNextStep);

// A to-do as the timeline lists it: the upper-case UUID text and the case names.
AgentTodoSnapshot todoSnapshot(const UserTaskItem& item);
// What the always-unfolded timeline is given: the engine's trace state, the live status
// standing in for an empty next step, and the to-dos in display order.
DeepReasoningTimelineInputs timelineInputs(const LiveState& live, const QList<UserTaskItem>& displayItems);

} // namespace LiveAgentActivityViewModel
