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
    // A node shown under a name of its own rather than its file's: a project file's group
    // or entry, named as the project names it.
    FileTreeNode(const QUrl& url, const QString& relativePath, bool isDirectory, bool expanded,
                 const QString& name, QObject* parent = nullptr);
    static Ptr makeNamed(const QUrl& url, const QString& relativePath, bool isDirectory, bool expanded,
                         const QString& name);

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
    // Entries added to or taken from a listed folder, as one run of neighbouring rows,
    // announced before and after the change so that a view follows it run by run instead
    // of showing the whole tree again. Nothing for a node that is not a listed folder, a
    // row out of range or an empty run.
    void insertChildren(int row, const QList<Ptr>& children);
    void removeChildren(int row, int count);
    // Makes `wanted` the children: the nodes it shares with the present children stay
    // (with their own children and their rows in the views), the others are taken out or
    // put in as runs of neighbouring rows. The shared nodes must keep their order; when
    // they do not, or the runs are too many to be worth following, every row is replaced.
    void replaceChildren(const QList<Ptr>& wanted);
    void insertChild(int row, Ptr child) { insertChildren(row, {std::move(child)}); }
    void removeChild(int row) { removeChildren(row, 1); }
    // Hands this node and every node below it to `thread`. Trees are built on the work
    // pool and shown on the main thread; call this on the thread that built the tree.
    void moveTreeToThread(QThread* thread);

    // A symbol name that replaces the node's default icon.
    std::optional<QString> iconName;
    // A grouping node that stands for no file or folder of its own.
    bool isSynthetic = false;
    // An entry a project file names that is not on disk: shown so, with no file actions.
    bool isMissing = false;

Q_SIGNALS:
    void isExpandedChanged(bool expanded);
    void childrenChanged();
    // The rows `first` to `last` of the children, both included.
    void childrenAboutToBeInserted(int first, int last);
    void childrenInserted(int first, int last);
    void childrenAboutToBeRemoved(int first, int last);
    void childrenRemoved(int first, int last);

private:
    const QString m_id;
    const QUrl m_url;
    const QString m_name;
    const bool m_isDirectory;
    bool m_isExpanded;
    Children m_children;
};
