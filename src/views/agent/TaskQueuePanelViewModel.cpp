/*
 * Decides what the queue panel and its rows show, as functions that keep no state and touch no
 * widget. A row asks for its status style and then for its offered actions, while the count, typed
 * title and status sequence serve the panel around it. Theme colours are read on each call, so a
 * result holds the colours of that moment.
 */
#include "views/agent/TaskQueuePanelViewModel.h"

#include "platform/Text.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuTaskRowViewModel.h"

namespace TaskQueuePanelViewModel {

// Fills StatusStyle by position, so a field added or moved there must be matched in every case
// here. Only a running to-do pulses; completed and cancelled titles are struck through, a failed
// one is not.
StatusStyle statusStyle(UserTaskStatus status, bool embedded)
{
    using StudioTheme::withOpacity;
    // Every finished or failed symbol is one size up from the pending ring.
    const int filledSize = embedded ? 13 : 15;
    const QColor finishedTitle = withOpacity(StudioTheme::muted(), 0.65);
    switch (status) {
    case UserTaskStatus::pending:
        return {QStringLiteral("circle.dashed"), embedded ? 12 : 14, QFont::Normal, StudioTheme::muted(), false,
                StudioTheme::muted(), false, withOpacity(StudioTheme::bg(), 0.35)};
    case UserTaskStatus::running:
        return {QStringLiteral("arrow.turn.down.right.circle.fill"), filledSize, QFont::DemiBold,
                StudioTheme::accent(), true, StudioTheme::primaryText(), false,
                withOpacity(StudioTheme::accent(), 0.12)};
    case UserTaskStatus::completed:
        return {QStringLiteral("checkmark.circle.fill"), filledSize, QFont::Normal, StudioTheme::systemGreen(), false,
                finishedTitle, true, withOpacity(StudioTheme::systemGreen(), 0.08)};
    case UserTaskStatus::cancelled:
        return {QStringLiteral("xmark.circle.fill"), filledSize, QFont::Normal,
                withOpacity(StudioTheme::systemOrange(), 0.8), false, finishedTitle, true,
                withOpacity(StudioTheme::systemOrange(), 0.06)};
    case UserTaskStatus::failed:
        return {QStringLiteral("exclamationmark.circle.fill"), filledSize, QFont::Normal, StudioTheme::systemRed(),
                false, withOpacity(StudioTheme::systemRed(), 0.85), false,
                withOpacity(StudioTheme::systemRed(), 0.08)};
    }
    // Reached only by a value outside the enum; the second call ends at once in the pending case.
    return statusStyle(UserTaskStatus::pending, embedded);
}

QString priorityLabel(UserTaskPriority priority)
{
    switch (priority) {
    case UserTaskPriority::high:
        return QStringLiteral("High");
    case UserTaskPriority::normal:
        return QStringLiteral("Normal");
    case UserTaskPriority::low:
        return QStringLiteral("Low");
    }
    return QStringLiteral("Normal");
}

// The row sets white text on this colour.
QColor priorityBadgeColor(UserTaskPriority priority)
{
    switch (priority) {
    case UserTaskPriority::high:
        return StudioTheme::withOpacity(StudioTheme::systemRed(), 0.85);
    case UserTaskPriority::normal:
        return StudioTheme::withOpacity(StudioTheme::accent(), 0.85);
    case UserTaskPriority::low:
        return StudioTheme::withOpacity(DerozuTaskRowViewModel::systemGray(), 0.7);
    }
    return StudioTheme::accent();
}

QString priorityTooltip(UserTaskPriority priority)
{
    return priorityLabel(priority) + QStringLiteral(" priority");
}

// A failed to-do in the standalone form gets the badge, Retry and Delete, or no Retry without a
// handler for it; a pending one gets the badge, Cancel and Delete.
RowActions rowActions(UserTaskStatus status, bool embedded, bool hasRetry)
{
    // The defaults are all false, so the row builds no actions line.
    if (embedded)
        return {};
    const bool open = status == UserTaskStatus::pending || status == UserTaskStatus::running;
    return {true, open, status == UserTaskStatus::failed && hasRetry, true};
}

std::optional<QString> countBadgeText(int todoCount)
{
    if (todoCount < 1)
        return std::nullopt;
    return QString::number(todoCount);
}

// "  Fix\nlogs \n" gives "Fix\nlogs", and a title of blanks and line breaks gives nothing.
std::optional<QString> titleToAdd(const QString& typed)
{
    const QString title = Text::trimmed(typed);
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

// Ids and titles are left out, so swapping one pending to-do for another yields the same sequence.
QList<UserTaskStatus> statusSequence(const QList<UserTaskItem>& items)
{
    QList<UserTaskStatus> statuses;
    statuses.reserve(items.size());
    for (const UserTaskItem& item : items)
        statuses.append(item.status);
    return statuses;
}

} // namespace TaskQueuePanelViewModel
