#pragma once

#include "services/jobs/UserTaskItem.h"

#include <QUuid>
#include <QWidget>
#include <functional>

class LineClampedLabel;
class QAbstractButton;
class QLabel;
class QMenu;
class QToolButton;
class QVariantAnimation;

// One to-do of the queue panel: its status symbol, its title and, in the standalone
// form, the priority badge, the "Priority" menu and the buttons its status allows. The
// row keeps no state: the panel builds a new one when the to-do changes. The running
// symbol pulses only while the row is on screen.
class TaskQueuePanelViewRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QUuid&)> onCancel;
        std::function<void(const QUuid&)> onDelete;
        std::function<void(const QUuid&, UserTaskPriority)> onPriority;
        std::function<void(const QUuid&)> onRetry; // may be empty: no "Retry" then
    };

    TaskQueuePanelViewRow(UserTaskItem item, bool embedded, const Actions& actions, QWidget* parent = nullptr);
    ~TaskQueuePanelViewRow() override;

    const UserTaskItem& item() const { return m_item; }

    // The parts as built, for the panel and tests; absent parts are null.
    QLabel* statusSymbol() const { return m_symbol; }
    LineClampedLabel* titleLabel() const { return m_title; }
    QLabel* priorityBadge() const { return m_badge; }
    QToolButton* priorityMenuButton() const { return m_menuButton; }
    QMenu* priorityMenu() const { return m_menu; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QAbstractButton* retryButton() const { return m_retry; }
    QAbstractButton* deleteButton() const { return m_delete; }

    // True while the running symbol's pulse animates.
    bool isPulsing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QAbstractButton* addActionButton(const QString& text, const QColor& color, std::function<void()> action);

    UserTaskItem m_item;
    bool m_embedded;
    QColor m_background;
    QLabel* m_symbol = nullptr;
    LineClampedLabel* m_title = nullptr;
    QWidget* m_actionsRow = nullptr;
    QLabel* m_badge = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_retry = nullptr;
    QAbstractButton* m_delete = nullptr;
    QVariantAnimation* m_pulse = nullptr;
};
