#pragma once

#include "models/AgentJob.h"
#include "services/jobs/HyperMission.h"
#include "services/jobs/JobProgressSnapshot.h"

#include <QList>
#include <QWidget>
#include <optional>

class LiveState;
class MissionCoordinator;
class LineClampedLabel;
class LinearProgressBar;
class QLabel;
class QVBoxLayout;

// The progress of a worker army spread over coordinators: the header with the live army
// label (stand-alone form only), the machine's capacity line, the army bar, one bar per
// coordinator, the jobs working now (at most eight rows and a line for the rest) and the
// snapshot's detail. With no hyper mode, no bars and no planned mission it hides itself
// and takes no room. It owns no data and has no outputs: setState() rebuilds it.
class HyperNodeProgressView : public QWidget {
    Q_OBJECT
public:
    explicit HyperNodeProgressView(bool embedded, QWidget* parent = nullptr);
    ~HyperNodeProgressView() override;

    void setState(const JobProgressSnapshot& progress, const std::optional<HyperMission>& mission,
                  const QList<AgentJob>& runningJobs);
    // Draws the engine's job progress, mission and running background jobs now and on
    // each change of its progress or jobs.
    void follow(const LiveState& live, const MissionCoordinator& missions);

    bool isEmbedded() const { return m_embedded; }
    // False while there is nothing to show.
    bool hasContent() const { return m_hasContent; }

    // The parts as built by the last setState(); absent parts are null or empty.
    QWidget* header() const { return m_header; }
    QLabel* headerArmyLabel() const { return m_headerArmyLabel; }
    QLabel* capacityLabel() const { return m_capacity; }
    // A bar row carries the bar's id in the property "barId".
    QWidget* armyRow() const { return m_armyRow; }
    const QList<QWidget*>& coordinatorRows() const { return m_coordinatorRows; }
    const QList<QWidget*>& jobRows() const { return m_jobRows; }
    QLabel* overflowLabel() const { return m_overflow; }
    QLabel* detailLabel() const { return m_detail; }
    // The first widget of the content, top to bottom.
    QWidget* firstContentWidget() const;

    static LinearProgressBar* barOf(QWidget* row);
    static LineClampedLabel* labelOf(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clear();
    QWidget* nodeRow(const CoordinatorBar& bar, bool accent);
    void addWorkingNow(const QList<AgentJob>& runningJobs);

    bool m_embedded;
    bool m_hasContent = false;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_headerArmyLabel = nullptr;
    QLabel* m_capacity = nullptr;
    QWidget* m_armyRow = nullptr;
    QList<QWidget*> m_coordinatorRows;
    QList<QWidget*> m_jobRows;
    QLabel* m_overflow = nullptr;
    QLabel* m_detail = nullptr;
};
