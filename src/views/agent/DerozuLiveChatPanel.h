#pragma once

#include "views/agent/DeepReasoningTimelineView.h"
#include "views/agent/DerozuLiveChatPanelViewModel.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

// The block that stands for the agent's current run in the chat transcript: one rounded
// card with the reasoning timeline (or, for a finished run that left only thinking
// lines, a "Done" header folding its last lines) and a full task row for each running or
// foreground task. It draws what it is given and calls no service; the embedder owns
// the folded state, which the timeline's header and the "Done" header share. A block
// with nothing to show hides itself and takes no space.
class DerozuLiveChatPanel : public QWidget {
    Q_OBJECT

public:
    using Binding = DeepReasoningTimelineView::Binding;

    DerozuLiveChatPanel(DerozuLiveChatPanelInputs inputs, Binding expanded, QWidget* parent = nullptr);

    // Rebuilds the block only when the inputs differ from the ones drawn.
    void setInputs(const DerozuLiveChatPanelInputs& inputs);
    const DerozuLiveChatPanelInputs& inputs() const { return m_inputs; }
    // Re-reads the embedder's folded state (after the embedder changed it).
    void refreshExpanded();
    bool isExpanded() const;
    // The "Done" header's action: flips the embedder's state.
    void toggleExpanded();

    bool isDrawn() const { return m_drawn; }
    // The rows drawn, synthetic "Working…" row included.
    const QList<DerozuActiveTask>& visibleTasks() const { return m_visibleTasks; }

    // Drawn parts, for tests and the embedder; null when not drawn.
    DeepReasoningTimelineView* timeline() const { return m_timeline; }
    QAbstractButton* legacyHeader() const { return m_legacyHeader; }
    QLabel* legacyHeaderTitle() const { return m_legacyTitle; }
    QWidget* legacyLinesArea() const { return m_legacyLines; }
    QList<QLabel*> legacyLineLabels() const { return m_legacyLineLabels; }
    QList<QWidget*> taskRows() const { return m_taskRows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void clear();
    void syncTaskRows();
    void applyExpanded();
    void buildLegacy();

    DerozuLiveChatPanelInputs m_inputs;
    Binding m_expanded;
    bool m_drawn = true;
    bool m_hiddenByRule = false;
    QList<DerozuActiveTask> m_visibleTasks;

    QVBoxLayout* m_column = nullptr;
    DeepReasoningTimelineView* m_timeline = nullptr;
    QAbstractButton* m_legacyHeader = nullptr;
    QLabel* m_legacyChevron = nullptr;
    QLabel* m_legacyTitle = nullptr;
    QWidget* m_legacyLines = nullptr;
    QList<QLabel*> m_legacyLineLabels;
    QList<QWidget*> m_taskRows;
};
