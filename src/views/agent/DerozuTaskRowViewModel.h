#pragma once

#include "models/DerozuActiveTask.h"

#include <QColor>
#include <QString>

// The rules of a working-task row, apart from its pixels.
namespace DerozuTaskRowViewModel {

// How a row marks its run state: the spinning dots, a filled dot or a hollow ring.
enum class IndicatorShape { spinner, filledDot, ring };

struct StatusIndicator {
    IndicatorShape shape = IndicatorShape::spinner;
    QColor color; // invalid for the spinner, which draws its own
};

StatusIndicator indicatorFor(DerozuTaskRunStatus status);

// Stop is offered only to work that can still be stopped, and only when the embedder
// gave an action for it.
bool offersStop(DerozuTaskRunStatus status, bool hasStopAction);

// The compact form repeats a non-empty sub-status after a middle dot on the title line.
bool showsInlineSubStatus(const DerozuActiveTask& task, bool compact);
bool showsModelBadge(const DerozuActiveTask& task);

// The second line of the full form: the sub-status, or a placeholder while it is empty.
QString subStatusLine(const DerozuActiveTask& task);

// How many lines the title may take before it is cut.
int titleLineLimit(bool compact);

// The platform grey that finished rows are drawn in.
QColor systemGray();

} // namespace DerozuTaskRowViewModel
