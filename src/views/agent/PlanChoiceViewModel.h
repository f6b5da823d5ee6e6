#pragma once

#include "models/PlanOption.h"
#include "services/jobs/TaskOrchestrator.h"

#include <QColor>
#include <QString>
#include <optional>

// The rules of the plan choice card, without pixels.
namespace PlanChoiceViewModel {

// "I have N plans — which one?"
QString question(qsizetype optionCount);
// "Plan <index>: <title>": the option's own number, never its place in the list.
QString rowTitle(const PlanOption& option);
// The answer the row of `option` sends.
TaskOrchestrator::PlanSelection rowSelection(const PlanOption& option);
// The folded header's label: the engine's label, or "Plan selected" without one.
QString answerLabel(const std::optional<QString>& selectionLabel);
// The outline: cyan, stronger while the question is open.
QColor outlineColor(bool resolved);

extern const QString subtitle;    // "Pick one approach, …"
extern const QString runAllTitle; // fixed: says 3 whatever the number of plans
extern const QString skipTitle;

// What the card shows in one state.
struct Parts {
    bool question = false;     // the open question as header (else the answer button)
    bool subtitle = false;
    bool rows = false;
    bool rowsClickable = false;
    bool answerButtons = false; // run all and skip
    int spacing = 12;
};
Parts parts(bool resolved, bool expanded);

// The fold flag of an answered card. A card that first appears answered starts folded,
// and the moment it becomes answered it folds; after that only the header changes it.
class Folding {
public:
    void firstShown(bool resolved);
    // `wasResolved` and `resolved`: the input before and after a redraw.
    void resolvedChanged(bool wasResolved, bool resolved);
    void toggle() { m_expanded = !m_expanded; }
    bool expanded() const { return m_expanded; }

private:
    bool m_expanded = true;
};

} // namespace PlanChoiceViewModel
