#pragma once

#include "views/common/CoalescedCall.h"

#include <QPointer>
#include <QWidget>

class LiveState;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class StudioPreferences;
class WorkspaceStore;

// The "Run / Output" panel under the centre column's main panel: the engine's status
// line and terminal log as one monospaced text that follows the end of the log, with a
// spinner while the engine runs and a button that hides the panel (a stored preference).
class CenterRunOutputView : public QWidget {
    Q_OBJECT

public:
    CenterRunOutputView(const LiveState& live, WorkspaceStore& workspace, StudioPreferences& preferences,
                        QWidget* parent = nullptr);

    // What the output area shows for this state.
    static QString outputText(const QString& statusLine, const QString& terminalLog, bool folderOpen);

    QPlainTextEdit* outputArea() const { return m_output; }
    QProgressBar* spinner() const { return m_spinner; }
    QLabel* headerStatus() const { return m_headerStatus; }
    QToolButton* hideButton() const { return m_hide; }
    // A change of the status line or the log waits for the frame's end, so that the
    // several status lines of one step put one text into the output area.
    bool isRefreshPending() const { return m_refreshLater.isPending(); }

private:
    void refreshHeader();
    void refreshOutput();

    QPointer<const LiveState> m_live;
    QPointer<WorkspaceStore> m_workspace;
    QLabel* m_headerStatus = nullptr;
    QProgressBar* m_spinner = nullptr;
    QToolButton* m_hide = nullptr;
    QPlainTextEdit* m_output = nullptr;
    QString m_shown; // the text last put into the output area
    QString m_shownStatus; // the status line and terminal log it was made of
    QString m_shownLog;
    CoalescedCall m_refreshLater{*this, [this] { refreshOutput(); }, CoalescedCall::Pace::frame};
};
