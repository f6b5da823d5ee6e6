/*
 * Turns the answer to a plan offer into the short label that PlanChoice stores on the chat row.
 */
#include "services/engine/runs/PlanChoiceWording.h"

#include "services/jobs/TaskOrchestrator.h"

namespace PlanChoiceWording {

QString planSelectionLabel(const TaskOrchestrator::PlanSelection& selection)
{
    using Kind = TaskOrchestrator::PlanSelection::Kind;
    // The index is printed unshifted: 2 gives "Plan 2 selected". A skip leaves the switch for the
    // last return.
    switch (selection.kind) {
    case Kind::option:
        return QStringLiteral("Plan ") + QString::number(selection.index) + QStringLiteral(" selected");
    case Kind::all:
        return QStringLiteral("Run all 3 workers");
    case Kind::skip:
        break;
    }
    return QStringLiteral("Skipped plan");
}

} // namespace PlanChoiceWording
