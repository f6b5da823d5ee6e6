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
