#pragma once

#include "models/MainPanel.h"

#include <QObject>
#include <QString>
#include <optional>

// The one observable workspace of the main window, created by the application and
// handed to the views that need it. Main thread only.
//
// The code canvas: the text it shows (`canvasContent`), the file that text belongs to
// (`canvasPath`, none when it has no file) and its language label (`canvasLanguage`).
// `mainPanel` is what the centre column shows; `MainPanel::canvas` brings the canvas to
// the front. Every assignment announces a change, even of an equal value, so that an
// observer can act on a repeated request (opening the same code again).
//
// The built-in browser: its address (`browserURL`, bound both ways to the browser
// panel's address field and page) and whether it can go back or forward. Requests to
// the panel travel as counters: a caller raises `browserNavigateToken` (load
// `browserURL`, even when unchanged), `browserReloadToken`, `browserGoBackToken` or
// `browserGoForwardToken` by one, and the panel acts once per changed value.
class WorkspaceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> canvasPath READ canvasPath WRITE setCanvasPath NOTIFY canvasPathChanged)
    Q_PROPERTY(QString canvasContent READ canvasContent WRITE setCanvasContent NOTIFY canvasContentChanged)
    Q_PROPERTY(QString canvasLanguage READ canvasLanguage WRITE setCanvasLanguage NOTIFY canvasLanguageChanged)
    Q_PROPERTY(MainPanel mainPanel READ mainPanel WRITE setMainPanel NOTIFY mainPanelChanged)
    Q_PROPERTY(QString browserURL READ browserURL WRITE setBrowserURL NOTIFY browserURLChanged)
    Q_PROPERTY(bool browserCanGoBack READ browserCanGoBack WRITE setBrowserCanGoBack NOTIFY browserCanGoBackChanged)
    Q_PROPERTY(bool browserCanGoForward READ browserCanGoForward WRITE setBrowserCanGoForward NOTIFY browserCanGoForwardChanged)
    Q_PROPERTY(qint64 browserReloadToken READ browserReloadToken NOTIFY browserTokensChanged)
    Q_PROPERTY(qint64 browserNavigateToken READ browserNavigateToken NOTIFY browserTokensChanged)
    Q_PROPERTY(qint64 browserGoBackToken READ browserGoBackToken NOTIFY browserTokensChanged)
    Q_PROPERTY(qint64 browserGoForwardToken READ browserGoForwardToken NOTIFY browserTokensChanged)

public:
    explicit WorkspaceStore(QObject* parent = nullptr);

    std::optional<QString> canvasPath() const { return m_canvasPath; }
    void setCanvasPath(const std::optional<QString>& path);

    QString canvasContent() const { return m_canvasContent; }
    void setCanvasContent(const QString& content);

    QString canvasLanguage() const { return m_canvasLanguage; }
    void setCanvasLanguage(const QString& language);

    MainPanel mainPanel() const { return m_mainPanel; }
    void setMainPanel(MainPanel panel);

    // The vendor's web portal, where the browser starts.
    static QString initialBrowserURL();

    QString browserURL() const { return m_browserURL; }
    void setBrowserURL(const QString& url);
    bool browserCanGoBack() const { return m_browserCanGoBack; }
    void setBrowserCanGoBack(bool can);
    bool browserCanGoForward() const { return m_browserCanGoForward; }
    void setBrowserCanGoForward(bool can);

    qint64 browserReloadToken() const { return m_browserReloadToken; }
    qint64 browserNavigateToken() const { return m_browserNavigateToken; }
    qint64 browserGoBackToken() const { return m_browserGoBackToken; }
    qint64 browserGoForwardToken() const { return m_browserGoForwardToken; }
    // Each raises its counter by one.
    void requestBrowserReload();
    void requestBrowserNavigate();
    void requestBrowserGoBack();
    void requestBrowserGoForward();

Q_SIGNALS:
    void canvasPathChanged();
    void canvasContentChanged();
    void canvasLanguageChanged();
    void mainPanelChanged();
    void browserURLChanged();
    void browserCanGoBackChanged();
    void browserCanGoForwardChanged();
    void browserTokensChanged();

private:
    std::optional<QString> m_canvasPath;
    QString m_canvasContent;
    QString m_canvasLanguage;
    MainPanel m_mainPanel = MainPanel::editor;
    QString m_browserURL = initialBrowserURL();
    bool m_browserCanGoBack = false;
    bool m_browserCanGoForward = false;
    qint64 m_browserReloadToken = 0;
    qint64 m_browserNavigateToken = 0;
    qint64 m_browserGoBackToken = 0;
    qint64 m_browserGoForwardToken = 0;
};
