#include "services/projects/SubProjectTreeScanner.h"

#include "platform/CancelToken.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

struct ScannedItem {
    QFileInfo info;
    bool isDirectory = false;
};

bool scannerSkips(const QString& name)
{
    return name.endsWith(QLatin1String(".xcodeproj")) || name == QLatin1String("build")
        || name == QLatin1String(".venv");
}

} // namespace

namespace SubProjectTreeScanner {

QList<SubProjectTreeNode> walk(const QString& folder, int depth, int maxDepth, const CancelToken* cancel,
                               const std::function<bool(const QString&)>& alsoSkips)
{
    if (depth > maxDepth || (cancel && cancel->isCancelled()))
        return {};
    // Without QDir::Hidden names beginning with a dot are not listed; an unreadable or
    // missing folder lists nothing.
    const QFileInfoList listed = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    QList<ScannedItem> items;
    items.reserve(listed.size());
    for (const QFileInfo& info : listed)
        items.append({info, info.isDir() && !info.isSymLink()});

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::stable_sort(items.begin(), items.end(), [&collator](const ScannedItem& a, const ScannedItem& b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return collator.compare(a.info.fileName(), b.info.fileName()) < 0;
    });

    QList<SubProjectTreeNode> nodes;
    nodes.reserve(items.size());
    for (const ScannedItem& item : std::as_const(items)) {
        const QString name = item.info.fileName();
        if (scannerSkips(name) || (alsoSkips && alsoSkips(name)))
            continue;
        SubProjectTreeNode node;
        node.id = item.info.filePath();
        node.name = name;
        node.isDirectory = item.isDirectory;
        if (item.isDirectory)
            node.children = walk(node.id, depth + 1, maxDepth, cancel, alsoSkips);
        else
            node.url = QUrl::fromLocalFile(node.id);
        nodes.append(std::move(node));
    }
    return nodes;
}

} // namespace SubProjectTreeScanner
