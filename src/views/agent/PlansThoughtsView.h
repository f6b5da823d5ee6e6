#pragma once

#include "models/AgentThoughtEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class PlansThoughtsHeader;
class PlansThoughtsList;
class QLabel;
class QVariantAnimation;
class QVBoxLayout;

// The collapsible log of the engine's thought entries: a header that tells how long the
// agent has been thinking, then (unfolded) a card per entry or a line for an empty log,
// and while a run is active a live status line redrawn every second. It only shows its
// inputs; the host sets them again whenever the engine publishes a change.
class PlansThoughtsView : public QWidget {
    Q_OBJECT

public:
    PlansThoughtsView(const QList<AgentThoughtEntry>& entries, bool isRunning,
                      const std::optional<QDateTime>& startedAt, const QString& liveStatus,
                      QWidget* parent = nullptr);
    ~PlansThoughtsView() override;

    void setEntries(const QList<AgentThoughtEntry>& entries);
    void setRunning(bool isRunning);
    void setStartedAt(const std::optional<QDateTime>& startedAt);
    void setLiveStatus(const QString& liveStatus);
    // Works the header's elapsed time out again from the clock.
    void refreshHeader();

    bool isExpanded() const { return m_expanded; }
    // The header's action: folds or unfolds the body with a short ease-in-out animation.
    void toggle();

    // True while the live status line's one-second redraw is scheduled.
    bool liveLineScheduled() const { return m_liveTick != nullptr; }

    PlansThoughtsHeader* header() const { return m_header; }
    PlansThoughtsList* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* liveStatusLabel() const { return m_live; }
    QWidget* body() const { return m_body; }

Q_SIGNALS:
    // Each redraw of the live status line by its one-second schedule.
    void liveLineRedrawn();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyBody();
    void applyLiveSchedule();
    void animateBody(bool opening);

    QList<AgentThoughtEntry> m_entries;
    bool m_isRunning = false;
    std::optional<QDateTime> m_startedAt;
    QString m_liveStatus;
    bool m_expanded = true;
    bool m_onScreen = false;

    PlansThoughtsHeader* m_header = nullptr;
    QWidget* m_body = nullptr;
    PlansThoughtsList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_live = nullptr;
    QVariantAnimation* m_fold = nullptr;
    std::shared_ptr<void> m_liveTick;
};
