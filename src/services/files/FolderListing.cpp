/*
 * Reads one folder level at a time, orders it by name, and tracks the real folders a walk is
 * inside so that links cannot lead it round in circles. A caller starts a chain at the root and
 * asks it for a longer copy before descending; sibling branches therefore never see each other's
 * folders.
 */
#include "services/files/FolderListing.h"

#include "platform/PathText.h"

#include <QCollator>
#include <QDir>
#include <algorithm>

namespace FolderListing {

bool isBuildOrDependencyName(const QString& name)
{
    static const QStringList names{QStringLiteral("node_modules"), QStringLiteral(".git"),
                                   QStringLiteral("DerivedData"),  QStringLiteral("build"),
                                   QStringLiteral(".build"),       QStringLiteral("__pycache__")};
    return names.contains(name);
}

QFileInfoList visibleEntries(const QString& folder)
{
    // QDir::System keeps dangling links in the list; leaving out QDir::Hidden is what drops hidden
    // entries.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QCollator nameCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void sortByName(QFileInfoList& entries, bool foldersFirst)
{
    const QCollator collator = nameCollator();
    std::stable_sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        if (foldersFirst && a.isDir() != b.isDir())
            return a.isDir();
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
}

FolderChain FolderChain::start(const QString& root)
{
    FolderChain chain;
    const QString real = QFileInfo(root).canonicalFilePath();
    // A root that does not resolve still gives one element, which the constLast() in enter relies
    // on.
    chain.m_real.append(real.isEmpty() ? QDir::cleanPath(root) : real);
    return chain;
}

std::optional<FolderChain> FolderChain::enter(const QFileInfo& folder) const
{
    FolderChain inner = *this;
    if (!folder.isSymLink()) {
        // A plain folder lies inside the folder being listed, which is the chain's last.
        inner.m_real.append(PathText::join(m_real.constLast(), folder.fileName()));
        return inner;
    }
    const QString target = folder.canonicalFilePath();
    // A dangling link has no canonical path and cannot be entered.
    if (target.isEmpty())
        return std::nullopt;
    // With /p and /p/a entered, a link to /p is refused.
    for (const QString& entered : m_real) {
        if (PathText::liesUnder(entered, target))
            return std::nullopt;
    }
    inner.m_real.append(target);
    return inner;
}

} // namespace FolderListing
