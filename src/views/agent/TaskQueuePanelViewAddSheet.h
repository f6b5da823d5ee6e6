#pragma once

#include "services/jobs/UserTaskPriority.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;

// The title field of the add sheet: Return adds, Shift-Return (or the keypad's Enter)
// breaks the line, as in the chat input. It grows with its text from three to six lines.
class TaskQueuePanelViewTitleField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TaskQueuePanelViewTitleField(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height for `lines` lines of text inside the frame.
    int heightForLines(int lines) const;

Q_SIGNALS:
    void submitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitHeight();
};

// The "Add to-do" sheet of the queue panel, shown window-modal over the panel's window.
// It holds no state of its own: the panel sets the title and priority on opening and
// reads them back as they change; "Add" and "Cancel" are the panel's to handle.
class TaskQueuePanelViewAddSheet : public QDialog {
    Q_OBJECT
public:
    explicit TaskQueuePanelViewAddSheet(QWidget* parent);

    void setTitleText(const QString& title);
    QString titleText() const;
    void setPriority(UserTaskPriority priority);
    UserTaskPriority priority() const;

    TaskQueuePanelViewTitleField* titleField() const { return m_field; }
    QAbstractButton* priorityButton(UserTaskPriority priority) const;
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void titleEdited(const QString& title);
    void priorityChosen(UserTaskPriority priority);
    void addRequested();

private:
    TaskQueuePanelViewTitleField* m_field = nullptr;
    QButtonGroup* m_priorities = nullptr;
    std::array<QAbstractButton*, 3> m_priorityButtons{};
    QPushButton* m_add = nullptr;
    QPushButton* m_cancel = nullptr;
};
