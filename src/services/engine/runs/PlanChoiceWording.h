#pragma once

#include <QString>

namespace TaskOrchestrator {
struct PlanSelection;
}

// The words an answered plan-choice card shows.
namespace PlanChoiceWording {

// The label of the user's answer: the plan picked, all plans, or none.
QString planSelectionLabel(const TaskOrchestrator::PlanSelection& selection);

} // namespace PlanChoiceWording
