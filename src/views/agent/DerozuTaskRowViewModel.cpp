/*
 * Decides from a task's status, sub-status and model name which parts a row shows, and in which
 * colours and words. The functions keep no state, so the row can ask them both when it is built
 * and when a new task arrives.
 */
#include "views/agent/DerozuTaskRowViewModel.h"

#include "theme/StudioTheme.h"

namespace DerozuTaskRowViewModel {

QColor systemGray()
{
    return QColor(142, 142, 147);
}

StatusIndicator indicatorFor(DerozuTaskRunStatus status)
{
    // With no default case, a compiler can warn when a status is added but not handled here. The
    // return after the switch serves only a value that matches none of the cases.
    switch (status) {
    case DerozuTaskRunStatus::running:
        return {IndicatorShape::spinner, QColor()};
    case DerozuTaskRunStatus::done:
        return {IndicatorShape::filledDot, StudioTheme::withOpacity(systemGray(), 0.55)};
    case DerozuTaskRunStatus::failed:
        return {IndicatorShape::filledDot, StudioTheme::withOpacity(StudioTheme::systemRed(), 0.75)};
    case DerozuTaskRunStatus::queued:
        return {IndicatorShape::ring, StudioTheme::withOpacity(StudioTheme::muted(), 0.5)};
    case DerozuTaskRunStatus::cancelled:
        return {IndicatorShape::filledDot, StudioTheme::withOpacity(systemGray(), 0.35)};
    }
    return {IndicatorShape::filledDot, systemGray()};
}

bool offersStop(DerozuTaskRunStatus status, bool hasStopAction)
{
    return hasStopAction
        && (status == DerozuTaskRunStatus::running || status == DerozuTaskRunStatus::queued);
}

bool showsInlineSubStatus(const DerozuActiveTask& task, bool compact)
{
    return compact && !task.subStatus.isEmpty();
}

bool showsModelBadge(const DerozuActiveTask& task)
{
    return !task.modelName.isEmpty();
}

QString subStatusLine(const DerozuActiveTask& task)
{
    return task.subStatus.isEmpty() ? QStringLiteral("Planning next moves…") : task.subStatus;
}

int titleLineLimit(bool compact)
{
    return compact ? 1 : 2;
}

} // namespace DerozuTaskRowViewModel
