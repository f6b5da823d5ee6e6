#include "models/FileTreeNode.h"

#include "platform/PathText.h"

#include <QSet>
#include <QThread>
#include <algorithm>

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
    : FileTreeNode(url, relativePath, isDirectory, expanded, lastPathComponent(url), parent)
{
}

FileTreeNode::FileTreeNode(const QUrl& url, const QString& relativePath, bool isDirectory, bool expanded,
                           const QString& name, QObject* parent)
    : QObject(parent)
    , m_id(relativePath.isEmpty() ? lastPathComponent(url) : relativePath)
    , m_url(url)
    , m_name(name)
    , m_isDirectory(isDirectory)
    , m_isExpanded(expanded)
{
}

FileTreeNode::Ptr FileTreeNode::make(const QUrl& url, const QString& relativePath,
                                     bool isDirectory, bool expanded)
{
    return std::make_shared<FileTreeNode>(url, relativePath, isDirectory, expanded);
}

FileTreeNode::Ptr FileTreeNode::makeNamed(const QUrl& url, const QString& relativePath, bool isDirectory,
                                          bool expanded, const QString& name)
{
    return std::make_shared<FileTreeNode>(url, relativePath, isDirectory, expanded, name);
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

void FileTreeNode::insertChildren(int row, const QList<Ptr>& children)
{
    if (!m_children || row < 0 || row > m_children->size() || children.isEmpty())
        return;
    const int last = row + int(children.size()) - 1;
    Q_EMIT childrenAboutToBeInserted(row, last);
    m_children->insert(row, children.size(), nullptr);
    std::copy(children.cbegin(), children.cend(), m_children->begin() + row);
    Q_EMIT childrenInserted(row, last);
}

void FileTreeNode::removeChildren(int row, int count)
{
    if (!m_children || row < 0 || count <= 0 || row + count > m_children->size())
        return;
    const int last = row + count - 1;
    Q_EMIT childrenAboutToBeRemoved(row, last);
    // Kept alive until the views have let go of their rows.
    const QList<Ptr> removed = m_children->mid(row, count);
    m_children->remove(row, count);
    Q_EMIT childrenRemoved(row, last);
}

namespace {

// More runs than this cost a view more than showing the folder's rows anew.
constexpr int kMostFollowedRuns = 64;

} // namespace

void FileTreeNode::replaceChildren(const QList<Ptr>& wanted)
{
    if (!m_children)
        return;
    const QSet<const FileTreeNode*> wantedSet = [&] {
        QSet<const FileTreeNode*> set;
        for (const Ptr& child : wanted)
            set.insert(child.get());
        return set;
    }();
    // The runs to take out, last first, so that each row still means what it did.
    QList<std::pair<int, int>> leaving;
    QList<const FileTreeNode*> kept;
    for (int row = 0; row < m_children->size(); ++row) {
        const FileTreeNode* child = m_children->at(row).get();
        if (wantedSet.contains(child)) {
            kept.append(child);
        } else if (!leaving.isEmpty() && leaving.last().first + leaving.last().second == row) {
            ++leaving.last().second;
        } else {
            leaving.append({row, 1});
        }
    }
    // The runs to put in: each before the kept node it precedes (or at the end).
    QList<std::pair<qsizetype, QList<Ptr>>> arriving; // index into `kept`, nodes
    qsizetype next = 0;
    bool inOrder = true;
    for (const Ptr& child : wanted) {
        if (next < kept.size() && child.get() == kept.at(next)) {
            ++next;
            continue;
        }
        if (wantedSet.contains(child.get()) && kept.contains(child.get())) {
            inOrder = false; // a kept node out of its place
            break;
        }
        if (arriving.isEmpty() || arriving.last().first != next)
            arriving.emplaceBack(next, QList<Ptr>());
        arriving.last().second.append(child);
    }
    if (!inOrder || next != kept.size() || leaving.size() + arriving.size() > kMostFollowedRuns) {
        removeChildren(0, int(m_children->size()));
        insertChildren(0, wanted);
        return;
    }
    for (auto run = leaving.crbegin(); run != leaving.crend(); ++run)
        removeChildren(run->first, run->second);
    // After the removals the kept nodes are the children, in order; a run before kept
    // node k goes in at k plus what went in before it.
    int shift = 0;
    for (const auto& [before, nodes] : std::as_const(arriving)) {
        insertChildren(int(before) + shift, nodes);
        shift += int(nodes.size());
    }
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
