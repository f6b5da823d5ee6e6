#include "platform/AtomicFileLeftovers.h"

#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Taken while the program's statics are made, before main() and any write.
const QDateTime g_processStart = QDateTime::currentDateTimeUtc();

struct Leftover {
    QString path;
    QDateTime changed;
};

// The leftovers of one folder, by target name.
QHash<QString, QList<Leftover>> leftoversIn(const QDir& dir, const QDateTime& before, int& budget,
                                           QStringList* subfolders)
{
    QHash<QString, QList<Leftover>> byTarget;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (--budget < 0)
            break;
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (subfolders)
                subfolders->append(entry.filePath());
            continue;
        }
        const std::optional<QString> target = AtomicFileWriter::temporaryTarget(entry.fileName());
        if (!target || entry.lastModified().toUTC() >= before)
            continue;
        byTarget[*target].append({entry.filePath(), entry.lastModified()});
    }
    return byTarget;
}

void sweepFolder(const QString& folder, const QDateTime& before, int depth, int& budget,
                 AtomicFileLeftovers::Swept& swept)
{
    const QDir dir(folder);
    QStringList subfolders;
    const auto byTarget = leftoversIn(dir, before, budget, depth > 0 ? &subfolders : nullptr);
    for (auto it = byTarget.cbegin(); it != byTarget.cend(); ++it) {
        QList<Leftover> leftovers = it.value();
        if (!QFileInfo::exists(dir.filePath(it.key()))) {
            const auto newest = std::max_element(leftovers.cbegin(), leftovers.cend(),
                                                 [](const Leftover& a, const Leftover& b) { return a.changed < b.changed; });
            swept.kept.append(newest->path);
            leftovers.removeAt(newest - leftovers.cbegin());
        }
        for (const Leftover& leftover : leftovers) {
            if (QFile::remove(leftover.path))
                swept.removed.append(leftover.path);
        }
    }
    for (const QString& subfolder : subfolders) {
        if (budget <= 0)
            break;
        sweepFolder(subfolder, before, depth - 1, budget, swept);
    }
}

} // namespace

namespace AtomicFileLeftovers {

QDateTime processStart()
{
    return g_processStart;
}

Swept sweep(const QString& folder, const QDateTime& before, int depth, int limit)
{
    Swept swept;
    int budget = limit;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        sweepFolder(folder, before.toUTC(), depth, budget, swept);
    return swept;
}

std::optional<QString> newestLeftover(const QString& target, const QDateTime& before)
{
    const QFileInfo info(target);
    int budget = 100000;
    const auto byTarget = leftoversIn(info.dir(), before.toUTC(), budget, nullptr);
    const QList<Leftover> leftovers = byTarget.value(info.fileName());
    if (leftovers.isEmpty())
        return std::nullopt;
    return std::max_element(leftovers.cbegin(), leftovers.cend(),
                            [](const Leftover& a, const Leftover& b) { return a.changed < b.changed; })
        ->path;
}

} // namespace AtomicFileLeftovers
