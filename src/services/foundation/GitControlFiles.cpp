/*
 * Decides which paths belong to git's control files in two independent ways. One judges a path by
 * its text, first as written and then with links resolved; the other walks the disk from a work
 * tree and collects the real paths of the control entries that exist. The walk starts at ".git",
 * follows the pointer if that is a file, and descends into submodule folders, with all helpers
 * appending to one shared list. Nothing is cached, so each call sees the disk as it is then.
 */
#include "services/foundation/GitControlFiles.h"

#include "platform/BoundedFile.h"
#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>

namespace GitControlFiles {

namespace {

const QLatin1String kDotGit(".git");

// A "gitdir:" or "commondir" file is one short line; anything longer is not one.
constexpr qint64 kPointerLimit = 4096;

// "hooks" is not listed here because it counts with everything below it, while these names count
// only as the last component of a path.
bool isControlName(QStringView name)
{
    return name == u"config" || name == u"config.worktree" || name == u"commondir" || name == u"gitdir";
}

// The folder a pointer file names ("gitdir: <path>" or a bare path), relative to `base`.
QString pointedFolder(const QString& file, const QString& base, bool prefixed)
{
    // Each failure here gives an empty path, which controlEntries() takes as "nowhere further to
    // go".
    const std::optional<QByteArray> bytes = BoundedFile::read(file, kPointerLimit);
    if (!bytes)
        return {};
    QString text = QString::fromUtf8(*bytes).trimmed();
    if (prefixed) {
        if (!text.startsWith(QLatin1String("gitdir:")))
            return {};
        text = text.mid(7).trimmed();
    }
    if (text.isEmpty())
        return {};
    // For a submodule at "/p/lib" whose file says "gitdir: ../.git/modules/lib", the base is
    // "/p/lib" and the result "/p/.git/modules/lib". An absolute path in the file ignores the
    // base.
    return QDir::cleanPath(QDir(base).absoluteFilePath(text));
}

// Entries are compared by real path, so a folder reached both directly and through a pointer is
// listed once. A link whose target is missing does not count as existing and adds nothing.
void addExisting(QStringList& entries, const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    const QString real = WorkspaceBoundaryGuard::realPath(path);
    if (!real.isEmpty() && !entries.contains(real))
        entries << real;
}

void addGitFolder(QStringList& entries, const QString& gitFolder, int depth);

// Submodule names may hold "/": every folder under "modules" that looks like a git folder
// (it has a HEAD) is one, and the others lead to some.
void addModules(QStringList& entries, const QString& folder, int depth)
{
    // The depth grows with each folder level and carries on through addGitFolder() into nested
    // submodules, so it bounds the whole descent. Links are left out of the listing below, which
    // keeps the walk from circling.
    if (depth > 8)
        return;
    const QFileInfoList children =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& child : children) {
        const QString path = child.absoluteFilePath();
        if (QFileInfo::exists(PathText::join(path, QStringLiteral("HEAD"))))
            addGitFolder(entries, path, depth + 1);
        else
            addModules(entries, path, depth + 1);
    }
}

// The control files of one git folder, and of the submodules' git folders inside it.
void addGitFolder(QStringList& entries, const QString& gitFolder, int depth)
{
    if (!QFileInfo(gitFolder).isDir())
        return;
    for (const char* name : {"config", "config.worktree", "hooks", "commondir"})
        addExisting(entries, PathText::join(gitFolder, QString::fromLatin1(name)));
    const QString modules = PathText::join(gitFolder, QStringLiteral("modules"));
    if (QFileInfo(modules).isDir())
        addModules(entries, modules, depth);
}

} // namespace

bool isControlPath(const QString& path)
{
    const QList<QStringView> components = QStringView(path).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (components[i] != kDotGit)
            continue;
        if (i + 1 == components.size())
            return true;
        // The names are looked for at any depth after ".git", so submodule names containing "/"
        // need no parsing: "/p/.git/modules/a/b/hooks/pre-commit" matches at "hooks", and
        // "/p/.git/modules/a/b/config" by its last component.
        for (qsizetype j = i + 1; j < components.size(); ++j) {
            if (components[j] == u"hooks")
                return true;
        }
        if (isControlName(components.last()))
            return true;
    }
    return false;
}

// Both forms are needed. A link "notes" leading to ".git/config" shows only in the resolved path,
// while a ".git" that is itself a link to a folder of another name shows only in the written one.
// When no real path is found, the written form alone decides.
bool isControlPathAnyhow(const QString& path)
{
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (normalised.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(normalised));
    if (isControlPath(absolute))
        return true;
    const QString real = WorkspaceBoundaryGuard::realPath(absolute);
    return !real.isEmpty() && isControlPath(real);
}

QStringList controlEntries(const QString& folder)
{
    QStringList entries;
    const QString dotGit = PathText::join(folder, kDotGit);
    const QFileInfo info(dotGit);
    if (!info.exists())
        return entries;
    addExisting(entries, dotGit);
    QString gitFolder = dotGit;
    if (!info.isDir()) {
        // A worktree or a submodule: ".git" is a file naming the real git folder.
        gitFolder = pointedFolder(dotGit, folder, true);
        if (gitFolder.isEmpty())
            return entries;
        addExisting(entries, gitFolder);
    }
    addGitFolder(entries, gitFolder, 0);
    // A linked worktree's git folder shares config and hooks with the main one: in
    // "/r/.git/worktrees/w" a "commondir" of "../.." leads to "/r/.git", whose entries are then
    // added too.
    const QString commonFile = PathText::join(gitFolder, QStringLiteral("commondir"));
    if (QFileInfo::exists(commonFile)) {
        const QString common = pointedFolder(commonFile, gitFolder, false);
        if (!common.isEmpty())
            addGitFolder(entries, common, 0);
    }
    return entries;
}

QString workTreeHolding(const QString& path, const QString& ceiling)
{
    QString current = path;
    while (!current.isEmpty() && PathText::liesUnder(current, ceiling)) {
        if (QFileInfo::exists(PathText::join(current, kDotGit)))
            return current;
        // Checked after the ".git" test and before climbing, so the walk ends at the ceiling
        // instead of going on to its parent.
        if (current == ceiling)
            break;
        current = PathText::parent(current);
    }
    return {};
}

QString reason()
{
    return QStringLiteral("Protected git configuration (.git config, hooks and the .git entry): what is written "
                          "there runs with the rights of whoever runs git next");
}

QString blockWriteMessage(const QString& path)
{
    return QStringLiteral("❌ **Protected git configuration** — agents cannot write, copy over, move or delete a "
                          "repository's .git entry, its config or its hooks:\n")
        + WorkspaceBoundaryGuard::normalizeWorkspacePath(path)
        + QStringLiteral("\n\nUse git itself for commits, branches and the index (git add, git commit); settings "
                         "and hooks of the repository are the user's to change.");
}

} // namespace GitControlFiles
