#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

// The small panel in which the user chooses how many agent workers may run at once:
// a stepper over 1...64 and four presets. It holds no value of its own: it shows the
// count it is given and hands every choice (each preset press, each single stepper
// step) to `onChange`; its owner closes it and stores the count.
class WorkerCountPicker : public QWidget {
    Q_OBJECT
public:
    WorkerCountPicker(int count, int active, std::function<void(int)> onChange, QWidget* parent = nullptr);
    ~WorkerCountPicker() override;

    int count() const { return m_count; }
    int active() const { return m_active; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* stepperLabel() const { return m_stepperLabel; }
    QAbstractButton* incrementButton() const { return m_increment; }
    QAbstractButton* decrementButton() const { return m_decrement; }
    QLabel* noteLabel() const { return m_note; }
    // In preset order: "6", "32", "128", "Super 64".
    const QList<QAbstractButton*>& presetButtons() const { return m_presets; }
    // The presets drawn as selected.
    QList<QAbstractButton*> highlightedPresets() const;

private:
    void report(int count);

    int m_count;
    int m_active;
    std::function<void(int)> m_onChange;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_stepperLabel = nullptr;
    QAbstractButton* m_increment = nullptr;
    QAbstractButton* m_decrement = nullptr;
    QLabel* m_note = nullptr;
    QList<QAbstractButton*> m_presets;
};
