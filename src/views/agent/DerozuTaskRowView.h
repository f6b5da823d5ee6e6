#pragma once

#include "models/DerozuActiveTask.h"

#include <QWidget>
#include <functional>

class LineClampedLabel;
class QAbstractButton;
class QLabel;

// One piece of agent work: its state mark, its title and, in the compact form, its
// sub-status on the same line; in the full form the sub-status gets a line of its own.
// A model badge follows when the task names a model, and Stop when the embedder gave a
// stop action and the task is running or queued. A changed task that keeps the row's
// parts (its mark, sub-status, badge and Stop) takes its new texts in place; otherwise
// embedders build a new row.
class DerozuTaskRowView : public QWidget {
    Q_OBJECT
public:
    DerozuTaskRowView(DerozuActiveTask task, bool compact, std::function<void()> onStop = {},
                      QWidget* parent = nullptr);
    ~DerozuTaskRowView() override;

    const DerozuActiveTask& task() const { return m_task; }
    // Shows `task` in this row when it keeps the row's parts; false when the row must be
    // built anew for it.
    bool setTask(const DerozuActiveTask& task);
    bool isCompact() const { return m_compact; }

    // The parts as built, for embedders and tests; absent parts are null.
    QWidget* statusIndicator() const { return m_indicator; }
    LineClampedLabel* titleLabel() const { return m_title; }
    LineClampedLabel* inlineSubStatusLabel() const { return m_inlineSubStatus; }
    LineClampedLabel* subStatusLine() const { return m_subStatusLine; }
    QLabel* modelBadge() const { return m_badge; }
    QAbstractButton* stopButton() const { return m_stop; }

private:
    DerozuActiveTask m_task;
    bool m_compact;
    std::function<void()> m_onStop;
    QWidget* m_indicator = nullptr;
    LineClampedLabel* m_title = nullptr;
    LineClampedLabel* m_inlineSubStatus = nullptr;
    LineClampedLabel* m_subStatusLine = nullptr;
    QLabel* m_badge = nullptr;
    QAbstractButton* m_stop = nullptr;
};
