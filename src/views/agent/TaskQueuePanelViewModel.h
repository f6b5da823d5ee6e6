#pragma once

#include "services/jobs/UserTaskItem.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <optional>

// The rules of the to-do queue panel, apart from its pixels.
namespace TaskQueuePanelViewModel {

// How a row shows its to-do's status.
struct StatusStyle {
    QString symbol;
    int symbolSize = 15; // in points, for the form asked for
    QFont::Weight symbolWeight = QFont::Normal;
    QColor symbolColor;
    bool pulses = false;
    QColor titleColor;
    bool struckThrough = false;
    QColor rowBackground;
};
StatusStyle statusStyle(UserTaskStatus status, bool embedded);

QString priorityLabel(UserTaskPriority priority); // "High", "Normal", "Low"
QColor priorityBadgeColor(UserTaskPriority priority);
QString priorityTooltip(UserTaskPriority priority); // "High priority" and so on

// The buttons of a row's actions; the badge and the "Priority" menu come with every
// row of the standalone form, and nothing at all with the embedded one.
struct RowActions {
    bool badgeAndMenu = false;
    bool cancel = false;
    bool retry = false;
    bool remove = false;
};
RowActions rowActions(UserTaskStatus status, bool embedded, bool hasRetry);

// The count badge's text, or nothing when no to-do is open.
std::optional<QString> countBadgeText(int todoCount);

// What "Add" hands on: the title without white space and line breaks at its ends
// (inner ones stay), or nothing when that leaves it empty.
std::optional<QString> titleToAdd(const QString& typed);

// The statuses of the displayed to-dos in their order. The list animates only when this
// differs from the previous redraw's.
QList<UserTaskStatus> statusSequence(const QList<UserTaskItem>& items);

inline const QString kEmptyText = QStringLiteral("No to-dos — tap Add Task or say “add task …”");

} // namespace TaskQueuePanelViewModel
