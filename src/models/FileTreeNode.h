#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QThread;

// One node of a file tree: one object per node, shared by every view that shows it.
// Changes of `isExpanded` and `children` are announced to observers; the other fields
// are set by the tree's builder.
class FileTreeNode : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isDirectory READ isDirectory CONSTANT)
    Q_PROPERTY(bool isExpanded READ isExpanded WRITE setExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(bool childrenLoaded READ childrenLoaded NOTIFY childrenChanged)

public:
    using Ptr = std::shared_ptr<FileTreeNode>;
    using Children = std::optional<QList<Ptr>>;

    // `id` is `relativePath`, or the file name of `url` for the root (empty relative
    // path); `name` is the last path component of `url`. Starts without children,
    // without an icon and not synthetic.
    FileTreeNode(const QUrl& url, const QString& relativePath, bool isDirectory, bool expanded,
                 QObject* parent = nullptr);
    static Ptr make(const QUrl& url, const QString& relativePath, bool isDirectory,
                    bool expanded);

    QString id() const { return m_id; }
    QUrl url() const { return m_url; }
    QString name() const { return m_name; }
    bool isDirectory() const { return m_isDirectory; }

    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);

    // Absent while not loaded; an empty list for a loaded empty folder.
    const Children& children() const { return m_children; }
    bool childrenLoaded() const { return m_children.has_value(); }
    void setChildren(Children children);
    // One entry more or less in a listed folder, announced before and after the change
    // so that a view follows it row by row instead of showing the whole tree again.
    // Nothing for a node that is not a listed folder or a row out of range.
    void insertChild(int row, Ptr child);
    void removeChild(int row);
    // Hands this node and every node below it to `thread`. Trees are built on the work
    // pool and shown on the main thread; call this on the thread that built the tree.
    void moveTreeToThread(QThread* thread);

    // A symbol name that replaces the node's default icon.
    std::optional<QString> iconName;
    // A grouping node that stands for no file or folder of its own.
    bool isSynthetic = false;

Q_SIGNALS:
    void isExpandedChanged(bool expanded);
    void childrenChanged();
    void childAboutToBeInserted(int row);
    void childInserted(int row);
    void childAboutToBeRemoved(int row);
    void childRemoved(int row);

private:
    const QString m_id;
    const QUrl m_url;
    const QString m_name;
    const bool m_isDirectory;
    bool m_isExpanded;
    Children m_children;
};
