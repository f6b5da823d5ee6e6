#pragma once

#include "services/jobs/JobProgressSnapshot.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>

class LiveState;
class LinearProgressBar;
class LineClampedLabel;
class QHBoxLayout;
class QLabel;
class StudioPreferences;
class WorkerCountPicker;

// The one-line progress bar of the agent's current job: a bar (or a check mark once the
// job is done), the percent badge, the phase with the model name, the detail under them
// and, at the trailing end, the worker chip with the live army label. Pressing the chip
// opens the worker count picker in a popup under it; a pick is handed to the callback
// and closes the popup. The stand-alone form adds a separator above, padding and a
// panel background; the embedded form sits bare inside its card.
//
// It owns no data: setState() hands in the snapshot and the running flag, and the
// preferences are read only when the picker is built.
class JobProgressBarView : public QWidget {
    Q_OBJECT
public:
    JobProgressBarView(StudioPreferences& prefs, bool embedded, QWidget* parent = nullptr);
    ~JobProgressBarView() override;

    void setState(const JobProgressSnapshot& progress, bool isRunning);
    // Draws the engine's job progress and running flag now and on each of their changes.
    void follow(const LiveState& live);
    // Absent: picks are not reported (the picker still opens and closes).
    void setOnWorkerCountChange(std::function<void(int)> onChange);

    const JobProgressSnapshot& progress() const { return m_progress; }
    bool isRunning() const { return m_running; }
    bool isEmbedded() const { return m_embedded; }

    // The parts as drawn now; hidden parts are not visible.
    LinearProgressBar* progressBar() const { return m_bar; }
    QLabel* checkmark() const { return m_check; }
    QLabel* percentBadge() const { return m_badge; }
    LineClampedLabel* phaseLabel() const { return m_phase; }
    LineClampedLabel* modelLabel() const { return m_model; }
    LineClampedLabel* detailLabel() const { return m_detail; }
    QAbstractButton* workerChip() const { return m_chip; }
    QWidget* separator() const { return m_separator; }

    bool isWorkerPickerShown() const { return m_showWorkerPicker; }
    void setWorkerPickerShown(bool shown);
    // The popup's picker while it is open.
    WorkerCountPicker* workerPicker() const;
    QFrame* workerPopup() const { return m_popup; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void openPopup();
    void pickWorkerCount(int count);

    StudioPreferences& m_prefs;
    bool m_embedded;
    JobProgressSnapshot m_progress;
    bool m_running = false;
    std::function<void(int)> m_onWorkerCountChange;
    bool m_showWorkerPicker = false;

    QWidget* m_separator = nullptr;
    LinearProgressBar* m_bar = nullptr;
    QLabel* m_check = nullptr;
    QLabel* m_badge = nullptr;
    LineClampedLabel* m_phase = nullptr;
    LineClampedLabel* m_model = nullptr;
    LineClampedLabel* m_detail = nullptr;
    QAbstractButton* m_chip = nullptr;
    QLabel* m_chipText = nullptr;
    QPointer<QFrame> m_popup;
};
