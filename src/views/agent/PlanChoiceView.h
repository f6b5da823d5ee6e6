#pragma once

#include "models/PlanChoicePayload.h"
#include "views/agent/PlanChoiceViewModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class RunCommands;
class QAbstractButton;
class QLabel;
class QVariantAnimation;
class QVBoxLayout;

// The card of a plan-choice message: the question with one row per plan and the run-all
// and skip answers while open; once answered, a header with the answer that folds the
// plans in and out. A click only hands the answer to the engine, which ignores it unless
// that request is still waiting; the card changes when its host passes the message's new
// state to setResolution().
class PlanChoiceView : public QWidget {
    Q_OBJECT

public:
    PlanChoiceView(RunCommands& runs, PlanChoicePayload payload, bool resolved,
                   std::optional<QString> selectionLabel, QWidget* parent = nullptr);
    ~PlanChoiceView() override;

    // The message's answered flag and label as they are now; answering folds the card
    // at once.
    void setResolution(bool resolved, const std::optional<QString>& selectionLabel);

    const PlanChoicePayload& payload() const { return m_payload; }
    bool isResolved() const { return m_resolved; }
    bool isExpanded() const { return m_folding.expanded(); }
    QColor outlineColor() const;

    // The parts as drawn, for the host and tests; absent parts are null or empty.
    QLabel* questionLabel() const { return m_question; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QAbstractButton* headerButton() const { return m_header; }
    QLabel* chevronLabel() const { return m_chevron; }
    QLabel* answerLabel() const { return m_answer; }
    QWidget* rowsArea() const { return m_rowsArea; }
    const QList<QWidget*>& optionRows() const { return m_rows; }
    QAbstractButton* runAllButton() const { return m_runAll; }
    QAbstractButton* skipButton() const { return m_skip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void buildHeader(QVBoxLayout* stack);
    void buildRows(QVBoxLayout* stack, bool clickable);
    void buildAnswerButtons(QVBoxLayout* stack);
    void toggleExpanded();
    void showChevron();
    void answer(const TaskOrchestrator::PlanSelection& selection);

    RunCommands& m_runs;
    PlanChoicePayload m_payload;
    bool m_resolved;
    std::optional<QString> m_selectionLabel;
    PlanChoiceViewModel::Folding m_folding;

    QWidget* m_body = nullptr;
    QVBoxLayout* m_stack = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_subtitle = nullptr;
    QAbstractButton* m_header = nullptr;
    QLabel* m_chevron = nullptr;
    QLabel* m_answer = nullptr;
    QWidget* m_rowsArea = nullptr;
    QList<QWidget*> m_rows;
    QAbstractButton* m_runAll = nullptr;
    QAbstractButton* m_skip = nullptr;
    QPointer<QVariantAnimation> m_fold;
};
