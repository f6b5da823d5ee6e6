#include "services/workspace/WorkspaceStore.h"

#include <QDir>

void WorkspaceStore::openProjectFolder(const QString& path, bool resumeChat, bool newChat)
{
    openFolder(QUrl::fromLocalFile(path), resumeChat, newChat);
}

void WorkspaceStore::agentDidModifyFile(const QString& path)
{
    // Only a change inside the open folder can show in its tree.
    if (!m_rootURL)
        return;
    const QString root = QDir::cleanPath(m_rootURL->toLocalFile());
    const QString changed = QDir::cleanPath(path);
    if (changed == root || changed.startsWith(root + QLatin1Char('/')))
        (void)reloadTree();
}
