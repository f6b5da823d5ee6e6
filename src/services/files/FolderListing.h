#pragma once

#include <QFileInfoList>
#include <QString>
#include <QStringList>
#include <optional>

class QCollator;

// Listing folders for the file trees and the project search: one level at a time, hidden
// entries left out, names ordered as a person reads them.
namespace FolderListing {

// Dependency, build and cache folders that can hold many thousands of entries and are
// never shown inside a tree (exact, case-sensitive names).
bool isBuildOrDependencyName(const QString& name);

// The folder's direct entries in the order the file system lists them, without hidden
// ones; a folder that cannot be listed has none. Each entry knows whether it is a folder
// (a link to a folder counts as one).
QFileInfoList visibleEntries(const QString& folder);

// Names compared as the trees order them: case-insensitively in the user's locale.
QCollator nameCollator();

// Orders entries by name, case-insensitively in the user's locale; entries that compare
// equal keep their order. With `foldersFirst` folders come before everything else.
void sortByName(QFileInfoList& entries, bool foldersFirst = false);

// The real folders a tree walk is inside, outermost first. A walk that follows links
// could otherwise enter a folder it is already in and go round until its depth limit,
// once per link: such a folder is shown and not listed.
class FolderChain {
public:
    static FolderChain start(const QString& root);
    // The chain one level down into `folder`, or none when `folder` leads back to a
    // folder the walk is already inside.
    std::optional<FolderChain> enter(const QFileInfo& folder) const;

private:
    QStringList m_real;
};

} // namespace FolderListing
