#include "services/workspace/WorkspaceStore.h"

#include "platform/PathText.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// "Untitled.swift", then "Untitled 2.swift" and on, the first name not taken.
QString workspaceUntitledPath(const QString& folder)
{
    QString path = PathText::join(folder, QStringLiteral("Untitled.swift"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = PathText::join(folder, QStringLiteral("Untitled %1.swift").arg(n));
    return path;
}

} // namespace

void WorkspaceStore::newFile(const std::optional<QString>& folder)
{
    QString dir;
    if (folder && !folder->isEmpty())
        dir = *folder;
    else if (m_rootURL)
        dir = m_rootURL->toLocalFile();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;

    const QString path = workspaceUntitledPath(dir);
    QFile file(path);
    // An empty file: nothing to flush, so the main thread does not wait on the disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    file.close();
    reloadFileTree();

    EditorTab tab;
    tab.id = QUuid::createUuid();
    tab.url = QUrl::fromLocalFile(path);
    tab.title = QFileInfo(path).fileName();
    QList<EditorTab> tabs = m_tabs;
    tabs.append(tab);
    setTabs(tabs);
    setActiveTabID(tab.id);
}
