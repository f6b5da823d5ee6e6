#include "services/workspace/WorkspaceStore.h"

WorkspaceStore::WorkspaceStore(QObject* parent)
    : QObject(parent)
{
}

void WorkspaceStore::setCanvasPath(const std::optional<QString>& path)
{
    m_canvasPath = path;
    Q_EMIT canvasPathChanged();
}

void WorkspaceStore::setCanvasContent(const QString& content)
{
    m_canvasContent = content;
    Q_EMIT canvasContentChanged();
}

void WorkspaceStore::setCanvasLanguage(const QString& language)
{
    m_canvasLanguage = language;
    Q_EMIT canvasLanguageChanged();
}

void WorkspaceStore::setMainPanel(MainPanel panel)
{
    m_mainPanel = panel;
    Q_EMIT mainPanelChanged();
}

QString WorkspaceStore::initialBrowserURL()
{
    return QStringLiteral("https://webui.duzive.app:8443");
}

void WorkspaceStore::setBrowserURL(const QString& url)
{
    m_browserURL = url;
    Q_EMIT browserURLChanged();
}

void WorkspaceStore::setBrowserCanGoBack(bool can)
{
    m_browserCanGoBack = can;
    Q_EMIT browserCanGoBackChanged();
}

void WorkspaceStore::setBrowserCanGoForward(bool can)
{
    m_browserCanGoForward = can;
    Q_EMIT browserCanGoForwardChanged();
}

void WorkspaceStore::requestBrowserReload()
{
    ++m_browserReloadToken;
    Q_EMIT browserTokensChanged();
}

void WorkspaceStore::requestBrowserNavigate()
{
    ++m_browserNavigateToken;
    Q_EMIT browserTokensChanged();
}

void WorkspaceStore::requestBrowserGoBack()
{
    ++m_browserGoBackToken;
    Q_EMIT browserTokensChanged();
}

void WorkspaceStore::requestBrowserGoForward()
{
    ++m_browserGoForwardToken;
    Q_EMIT browserTokensChanged();
}
