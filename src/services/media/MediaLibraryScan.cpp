/*
 * Walks the three library folders into one list and orders it by modification date. scan() runs
 * scanFolder() over them with one shared ScanState, whose sets keep a folder or a path from being
 * taken twice. The order of the three calls matters, because the first walk to reach a folder
 * decides the adult flag it passes on.
 */
#include "services/media/MediaLibraryScan.h"

#include "platform/Clock.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <vector>

namespace MediaLibraryScan {

namespace {

struct ScanState {
    QList<MediaAsset> assets;
    QSet<QString> listedPaths;
    QSet<QString> visitedFolders; // canonical paths
    QDateTime now;
};

void scanFolder(const QString& folder, bool adult, ScanState& state)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty for a folder that does not exist, so a missing section simply
    // adds nothing. For a link it is the target, which is what ends a cycle.
    if (canonical.isEmpty() || state.visitedFolders.contains(canonical))
        return;
    state.visitedFolders.insert(canonical);
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                     QDir::Unsorted);
    for (const QString& name : names) {
        const QString path = PathText::join(folder, name);
        const QFileInfo info(path);
        if (info.isDir()) {
            // Only children are tested by name, so the Normal folder is still scanned when it is
            // the starting point.
            if (name != QLatin1String("Normal") && name != QLatin1String("Adult"))
                scanFolder(path, adult, state);
            continue;
        }
        const QString suffix = info.suffix().toLower();
        if (!isLibraryExtension(suffix) || state.listedPaths.contains(path))
            continue;
        state.listedPaths.insert(path);
        // Only the last extension is dropped: red_fox.v2.png gives the prompt "red fox.v2".
        QString prompt = info.completeBaseName();
        prompt.replace(QLatin1Char('_'), QLatin1Char(' '));
        // The ID is made anew on each scan, so it cannot match an asset across two scans; the path
        // can.
        state.assets.append({QUuid::createUuid(), path, suffix, prompt, state.now,
                             adult || path.contains(QStringLiteral("/Adult/"))});
    }
}

} // namespace

bool isLibraryExtension(const QString& lowerSuffix)
{
    static const QSet<QString> extensions{"png", "jpg", "jpeg", "webp", "mp4", "mov", "webm", "glb"};
    return extensions.contains(lowerSuffix);
}

QList<MediaAsset> scan(const QString& normalDir, const QString& adultDir, const QString& outputDir)
{
    ScanState state;
    state.now = Clock::shared().now();
    scanFolder(normalDir, false, state);
    scanFolder(adultDir, true, state);
    scanFolder(outputDir, false, state);

    // Each date is read once; a file without one counts as the distant past.
    struct Dated {
        qint64 modified;
        qsizetype index;
    };
    std::vector<Dated> dated;
    dated.reserve(size_t(state.assets.size()));
    for (qsizetype i = 0; i < state.assets.size(); ++i) {
        const QDateTime modified = QFileInfo(state.assets.at(i).path).lastModified();
        dated.push_back({modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i});
    }
    // With dates 300, 100 and 300 the order becomes entries 0, 2, 1. An unreadable date holds the
    // smallest value and so sorts last.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.modified > b.modified; });
    QList<MediaAsset> sorted;
    sorted.reserve(state.assets.size());
    for (const Dated& entry : dated)
        sorted.append(state.assets.at(entry.index));
    return sorted;
}

} // namespace MediaLibraryScan
