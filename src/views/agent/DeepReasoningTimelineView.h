#pragma once

#include "views/agent/DeepReasoningTimelineViewModel.h"
#include "views/common/SelectableTextView.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class LineClampedLabel;
class TimelineTraceRows;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The collapsible reasoning trace of one run: a header with the thinking clock and,
// unfolded, the explored summary, the latest investigation, the "Now" card, the last
// rows of the trace with their unfolding details, the next step, the to-dos and the
// research notes. It draws what it is given and calls no service; the embedder owns
// the folded state and passes new inputs when the run's published state changes.
// Background, padding and border are the embedder's.
class DeepReasoningTimelineView : public QWidget {
    Q_OBJECT

public:
    // The folded state lives with the embedder; the header button writes it.
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    DeepReasoningTimelineView(DeepReasoningTimelineInputs inputs, Binding expanded, QWidget* parent = nullptr);

    // Rebuilds the body only when the inputs differ from the ones drawn.
    void setInputs(const DeepReasoningTimelineInputs& inputs);
    const DeepReasoningTimelineInputs& inputs() const { return m_inputs; }
    // Re-reads the embedder's folded state (after the embedder changed it).
    void refreshExpanded();
    bool isExpanded() const;

    // The header button's action: flips the embedder's state.
    void toggleExpanded();
    // A trace row's action: unfolds or folds its details; a row without any does nothing.
    void toggleEvent(const QUuid& id);
    void toggleResearch();

    bool researchExpanded() const { return m_expandedResearch; }
    const QSet<QUuid>& expandedEventIDs() const { return m_expandedEventIDs; }
    const DeepReasoningTimelineViewModel::Derived& derived() const { return m_derived; }

    // Drawn parts, for tests and the embedder; null or hidden when not drawn.
    QAbstractButton* headerButton() const { return m_headerButton; }
    QLabel* headerTitle() const { return m_headerTitle; }
    QWidget* activityIndicator() const { return m_spinner; }
    QWidget* body() const { return m_body; }
    QLabel* exploredLabel() const { return m_explored; }
    QLabel* investigationLabel() const { return m_investigation; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    QWidget* nowCard() const { return m_nowCard; }
    QLabel* nowLabel() const { return m_nowLabel; }
    // The trace rows in drawing order, keyed by event id, painted by one widget.
    QList<QUuid> rowIDs() const;
    TimelineTraceRows* traceRows() const { return m_traceRowsView; }
    // A row's details once it was unfolded; null before and for a row without any.
    QWidget* rowDetails(const QUuid& id) const;
    QLabel* nextStepLabel() const { return m_nextStep; }
    QList<QLabel*> todoMarks() const { return m_todoMarks; }
    QList<LineClampedLabel*> todoTitles() const { return m_todoTitles; }
    QAbstractButton* researchButton() const { return m_researchButton; }
    QWidget* researchText() const { return m_researchText; }

    // Shows `widget` and lets it grow from nothing to its full height over `durationMs`
    // with an ease-in-out curve (how the unfolding parts appear).
    static void revealAnimated(QWidget* widget, int durationMs);

private:
    void buildHeader(QVBoxLayout* column);
    // Brings the body's sections up to the inputs, keeping those that stay.
    void rebuildBody();
    static void dropSection(QWidget*& section);
    // Puts `order` into `column` in that order, moving only what is out of place.
    static void placeInOrder(QVBoxLayout* column, const QList<QWidget*>& order);
    QWidget* makeExploredRow(QWidget* parent);
    void applyHeader();
    QWidget* makeNowCard(const AgentTraceEvent& event, QWidget* parent);
    void showInNowCard(const AgentTraceEvent& event);
    // The trace list for the derived rows: the "Now" card and the painted rows.
    QWidget* syncTraceList();
    QWidget* makeNextRow(QWidget* parent);
    QWidget* makeTodoBlock(QWidget* parent);
    QWidget* makeResearchBlock(QWidget* parent);

    DeepReasoningTimelineInputs m_inputs;
    DeepReasoningTimelineViewModel::Derived m_derived;
    Binding m_expanded;
    bool m_expandedResearch = false;
    QSet<QUuid> m_expandedEventIDs;

    QAbstractButton* m_headerButton = nullptr;
    QLabel* m_headerChevron = nullptr;
    QLabel* m_headerTitle = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_exploredRow = nullptr;
    QLabel* m_explored = nullptr;
    QLabel* m_investigation = nullptr;
    QLabel* m_placeholder = nullptr;
    QWidget* m_nowCard = nullptr;
    QLabel* m_nowLabel = nullptr;
    QHBoxLayout* m_nowBadgeRow = nullptr;
    QWidget* m_nowBadges = nullptr;
    std::optional<AgentTraceEvent> m_nowEvent; // the event the "Now" card shows
    QWidget* m_traceList = nullptr;
    QVBoxLayout* m_traceRows = nullptr;
    TimelineTraceRows* m_traceRowsView = nullptr;
    QWidget* m_nextRow = nullptr;
    QLabel* m_nextStep = nullptr;
    QWidget* m_todoBlock = nullptr;
    QList<AgentTodoSnapshot> m_todosShown; // what the to-do block was made from
    QList<QLabel*> m_todoMarks;
    QList<LineClampedLabel*> m_todoTitles;
    QAbstractButton* m_researchButton = nullptr;
    QLabel* m_researchChevron = nullptr;
    QWidget* m_researchBlock = nullptr;
    SelectableTextView* m_researchText = nullptr;
};
