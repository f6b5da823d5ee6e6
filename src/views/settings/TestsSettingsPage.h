#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class QPushButton;
class QVBoxLayout;
class SettingsTestSession;

// The Run Tests page: the button that runs the self-test and one row per result, a
// green check or a red cross beside the check's name and its detail.
class TestsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit TestsSettingsPage(SettingsTestSession& session, QWidget* parent = nullptr);

    QPushButton* runButton() const { return m_run; }
    // The row widgets shown, in order.
    QList<QWidget*> rows() const { return m_rowWidgets; }

private:
    void showTesting();
    void showResults();

    SettingsTestSession& m_session;
    QPushButton* m_run = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QUuid> m_shownIds;
    QList<QWidget*> m_rowWidgets;
};
