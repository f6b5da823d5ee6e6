/*
 * Walks a tree with an explicit stack instead of recursion, handing entries to the visitor's
 * callbacks, which steer it. The root itself is listed without being shown to `folder`.
 */
#include "services/files/FolderWalk.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

namespace FolderWalk {

void walk(const QString& root, const Visitor& visitor)
{
    QDir::Filters filters = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    if (visitor.includeHidden)
        filters |= QDir::Hidden;
    QStringList pending{root};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        QFileInfoList entries = QDir(current).entryInfoList(filters);
        std::sort(entries.begin(), entries.end(),
                  [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
        QStringList folders;
        for (const QFileInfo& entry : entries) {
            if (entry.isDir()) {
                // The visitor is asked first, so a linked folder is still reported before being
                // skipped.
                if (visitor.folder(entry) && !entry.isSymLink())
                    folders.prepend(entry.filePath());
            } else if (!visitor.file(entry)) {
                return;
            }
        }
        // Prepending reversed the names: for a and b the stack ends in b, a, and takeLast() enters
        // a first.
        pending.append(folders);
    }
}

} // namespace FolderWalk
