#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineView;
class WorkspaceStore;

// The browser panel of the centre column: a toolbar (back, forward, reload, address,
// Go, a spinner while loading) over one web page. It is driven by the workspace's
// browser fields: the address is bound both ways, and each raised request counter is
// acted on once. The page is the one the agent's browser tools drive: the panel
// registers it with BrowserController and reports every finished or failed load to it.
// Each page records its script errors and unhandled rejections in `window.__vodozevLog`.
class BrowserView : public QWidget {
    Q_OBJECT

public:
    explicit BrowserView(WorkspaceStore* workspace, QWidget* parent = nullptr);
    ~BrowserView() override;

    QWebEnginePage* page() const;
    QToolButton* backButton() const { return m_back; }
    QToolButton* forwardButton() const { return m_forward; }
    QToolButton* reloadButton() const { return m_reload; }
    QLineEdit* addressField() const { return m_address; }
    QPushButton* goButton() const { return m_go; }
    QProgressBar* spinner() const { return m_spinner; }

private:
    // Acts once on every request counter that changed since the last update, then
    // publishes the page's navigation state. Runs after the store's changes settle, so
    // two raises of a counter in a row cause one action.
    void scheduleUpdate();
    void applyRequests();
    void load(const QString& typed);
    void updateNavState();
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void showLoading();

    QPointer<WorkspaceStore> m_workspace;
    QWebEngineView* m_view = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
    QToolButton* m_reload = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_go = nullptr;
    QProgressBar* m_spinner = nullptr;

    QString m_lastLoaded;
    qint64 m_lastReloadToken = 0;
    qint64 m_lastNavigateToken = 0;
    qint64 m_lastGoBackToken = 0;
    qint64 m_lastGoForwardToken = 0;
    bool m_updatePending = false;
};
