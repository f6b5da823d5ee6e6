/*
 * Supplies the plan card's texts, outline color and visible parts for a given state, and holds the
 * rule for when the card folds itself. The card feeds Folding::expanded() into parts(), so Folding
 * has to be told of a new state first.
 */
#include "views/agent/PlanChoiceViewModel.h"

#include "theme/StudioTheme.h"

namespace PlanChoiceViewModel {

const QString subtitle = QStringLiteral("Pick one approach, or run all in parallel with workers.");
const QString runAllTitle = QStringLiteral("Run all 3 (workers)");
const QString skipTitle = QStringLiteral("Skip — execute now");

QString question(qsizetype optionCount)
{
    return QStringLiteral("I have ") + QString::number(optionCount) + QStringLiteral(" plans — which one?");
}

QString rowTitle(const PlanOption& option)
{
    return QStringLiteral("Plan ") + QString::number(option.index) + QStringLiteral(": ") + option.title;
}

TaskOrchestrator::PlanSelection rowSelection(const PlanOption& option)
{
    return TaskOrchestrator::PlanSelection::option(option.index);
}

QString answerLabel(const std::optional<QString>& selectionLabel)
{
    return selectionLabel ? *selectionLabel : QStringLiteral("Plan selected");
}

QColor outlineColor(bool resolved)
{
    return StudioTheme::withOpacity(StudioTheme::systemCyan(), resolved ? 0.20 : 0.35);
}

Parts parts(bool resolved, bool expanded)
{
    Parts shown;
    // While the question is open, `expanded` has no effect: the rows show even if it is false.
    if (!resolved) {
        shown.question = true;
        shown.subtitle = true;
        shown.rows = true;
        shown.rowsClickable = true;
        shown.answerButtons = true;
        return shown;
    }
    // The flags left at false keep an answered card's rows unclickable, even when unfolded.
    shown.rows = expanded;
    // Folded, only the header is left: no gap under it.
    shown.spacing = expanded ? 12 : 0;
    return shown;
}

void Folding::firstShown(bool resolved)
{
    if (resolved)
        m_expanded = false;
}

void Folding::resolvedChanged(bool wasResolved, bool resolved)
{
    // Only the step from open to answered folds; true to true, as when just the label changes,
    // keeps an unfolded card unfolded.
    if (!wasResolved && resolved)
        m_expanded = false;
}

} // namespace PlanChoiceViewModel
