#include "models/FileTreeNode.h"

#include "platform/PathText.h"

#include <QThread>

namespace {

// The last path component of a file URL; a folder URL may end with "/".
QString lastPathComponent(const QUrl& url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return PathText::lastComponent(path);
}

} // namespace

FileTreeNode::FileTreeNode(const QUrl& url, const QString& relativePath, bool isDirectory,
                           bool expanded, QObject* parent)
    : QObject(parent)
    , m_id(relativePath.isEmpty() ? lastPathComponent(url) : relativePath)
    , m_url(url)
    , m_name(lastPathComponent(url))
    , m_isDirectory(isDirectory)
    , m_isExpanded(expanded)
{
}

FileTreeNode::Ptr FileTreeNode::make(const QUrl& url, const QString& relativePath,
                                     bool isDirectory, bool expanded)
{
    return std::make_shared<FileTreeNode>(url, relativePath, isDirectory, expanded);
}

void FileTreeNode::setExpanded(bool expanded)
{
    if (m_isExpanded == expanded)
        return;
    m_isExpanded = expanded;
    Q_EMIT isExpandedChanged(expanded);
}

void FileTreeNode::setChildren(Children children)
{
    if (m_children == children)
        return;
    m_children = std::move(children);
    Q_EMIT childrenChanged();
}

void FileTreeNode::insertChild(int row, Ptr child)
{
    if (!m_children || row < 0 || row > m_children->size() || !child)
        return;
    Q_EMIT childAboutToBeInserted(row);
    m_children->insert(row, std::move(child));
    Q_EMIT childInserted(row);
}

void FileTreeNode::removeChild(int row)
{
    if (!m_children || row < 0 || row >= m_children->size())
        return;
    Q_EMIT childAboutToBeRemoved(row);
    // Kept alive until the views have let go of its row.
    const Ptr removed = m_children->takeAt(row);
    Q_EMIT childRemoved(row);
}

void FileTreeNode::moveTreeToThread(QThread* thread)
{
    QList<FileTreeNode*> pending{this};
    while (!pending.isEmpty()) {
        FileTreeNode* node = pending.takeLast();
        node->moveToThread(thread);
        if (node->m_children) {
            for (const Ptr& child : *node->m_children)
                pending.append(child.get());
        }
    }
}
