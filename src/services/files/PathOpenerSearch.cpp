// Finding what a typed open request names by scoring the entries of the project folders.
#include "services/files/PathOpenerSearch.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/LastProjectFolder.h"
#include "services/projects/ProjectDiscovery.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace PathOpenerSearch {

namespace {

// Five levels below a root are enough for any project's own files; deeper lies build
// output and dependencies.
constexpr int kSearchMaxDepth = 4;
// A projects folder full of checkouts can hold millions of entries; one request looks
// at no more than this many, so an open request never turns into a disk crawl.
constexpr int kSearchEntryBudget = 50'000;

constexpr int kSearchHitThreshold = 15;
// No file name is longer; a longer needle is pasted text, and comparing it with every
// entry would cost its length once per entry.
constexpr qsizetype kSearchNeedleLimit = 512;

// Lower-cased, with everything outside "a"-"z" and "0"-"9" removed.
QString searchFolded(const QString& lower)
{
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    }
    return out;
}

// Everything about the needle that scoring reads, worked out once per search.
struct SearchNeedle {
    QString lower;
    QString folded;
    QStringList scoringTokens; // three or more characters
    bool paused = false;
    QString sourceRoot;
};

SearchNeedle searchNeedleFor(const QString& needle)
{
    SearchNeedle shape;
    shape.lower = needle.toLower();
    shape.folded = searchFolded(shape.lower);
    shape.scoringTokens = words(shape.lower, 3);
    shape.paused = ProjectDiscovery::isPaused();
    shape.sourceRoot = DuziveInstallLayout::sourceRoot();
    return shape;
}

int searchScore(const QString& path, const QString& name, const SearchNeedle& needle)
{
    if (path.contains(QLatin1String(".framework")) || path.contains(QLatin1String("/Versions/")))
        return 0;
    const QString lowerName = name.toLower();
    const QString foldedName = searchFolded(lowerName);
    if (foldedName.size() < 2)
        return 0;
    if (StudioHomePath::looksLikePersonalFolderPath(path) || WorkspaceBoundaryGuard::isOutsideWorkspace(path))
        return 0;
    // The program's own checkout is never what a user means by a name.
    if (!needle.sourceRoot.isEmpty() && PathText::liesUnder(path, needle.sourceRoot))
        return 0;
    if (needle.paused && path.contains(QLatin1String("vodozev"), Qt::CaseInsensitive))
        return 0;

    int score = 0;
    if (lowerName == needle.lower || (foldedName.size() >= 3 && foldedName == needle.folded))
        score = 100;
    if (foldedName.size() >= 3 && needle.folded.size() >= 3
        && (foldedName.contains(needle.folded) || needle.folded.contains(foldedName)))
        score += 60;
    for (const QString& token : needle.scoringTokens) {
        if (lowerName.contains(token))
            score += 15;
    }
    if (name.endsWith(QLatin1String(".xcodeproj")) || name.endsWith(QLatin1String(".xcworkspace")))
        score += 10;
    if (name == QLatin1String("project.yml"))
        score += 8;
    if (name.endsWith(QLatin1String(".ino")))
        score += 8;
    if (name.endsWith(QLatin1String(".app")) || name.endsWith(QLatin1String(".dmg")))
        score += 8;
    return score;
}

using SearchVisit = std::function<void(const QString& path, const QString& name)>;

// Depth first, names in order; hidden entries are skipped and bundles are not entered.
// `budget` counts down the entries still allowed for the whole search.
void searchWalk(const QString& folder, int depth, int& budget, const SearchVisit& visit)
{
    if (depth > kSearchMaxDepth || budget <= 0)
        return;
    if (depth > 0
        && (StudioHomePath::looksLikePersonalFolderPath(folder) || WorkspaceBoundaryGuard::isOutsideWorkspace(folder)))
        return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(u'.'))
            continue;
        if (--budget < 0)
            return;
        const QString path = PathText::join(folder, name);
        visit(path, name);
        if (entry.isDir() && !name.endsWith(QLatin1String(".app")) && !name.endsWith(QLatin1String(".xcodeproj")))
            searchWalk(path, depth + 1, budget, visit);
    }
}

bool searchMayUseRoot(const QString& root)
{
    return !root.isEmpty() && QFileInfo(root).isDir() && liesInSearchArea(root);
}

} // namespace

bool liesInSearchArea(const QString& path)
{
    return !StudioHomePath::looksLikePersonalFolderPath(path) && !WorkspaceBoundaryGuard::isOutsideWorkspace(path);
}

QStringList words(const QString& lower, qsizetype minimumLength)
{
    QStringList pieces;
    QString piece;
    const auto flush = [&] {
        if (Text::length(piece) >= minimumLength)
            pieces.append(piece);
        piece.clear();
    };
    for (const QChar c : lower) {
        if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate())
            piece.append(c);
        else
            flush();
    }
    flush();
    return pieces;
}

QStringList searchRoots(const QString& projectRoot)
{
    const QString appSupportProjects = WorkspaceBoundaryGuard::normalizeWorkspacePath(ProjectDiscovery::duziveProjectsRoot());
    QStringList candidates{WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot()),
                           appSupportProjects};
    // A folder the user works in counts only when it is a workspace folder of its own.
    const auto addWorkFolder = [&](const QString& path) {
        const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
        if (!folder.isEmpty() && !StudioHomePath::looksLikePersonalFolderPath(folder)
            && !WorkspaceBoundaryGuard::isOutsideWorkspace(folder) && folder != appSupportProjects)
            candidates.append(folder);
    };
    addWorkFolder(projectRoot);
    // The workspace's last folder, as the application registered it.
    const Setting<QString>* lastProjectPath = LastProjectFolder::registeredSetting();
    const QString lastProject = lastProjectPath ? lastProjectPath->value() : QString();
    if (!Text::trimmed(lastProject).isEmpty())
        addWorkFolder(PathText::parent(WorkspaceBoundaryGuard::normalizeWorkspacePath(lastProject)));

    QStringList roots;
    for (const QString& candidate : candidates) {
        if (!roots.contains(candidate) && searchMayUseRoot(candidate))
            roots.append(candidate);
    }
    return roots;
}

int score(const QString& path, const QString& name, const QString& needle)
{
    return searchScore(path, name, searchNeedleFor(needle));
}

std::optional<QString> searchForMatch(const QString& needle, const QString& projectRoot)
{
    if (needle.size() > kSearchNeedleLimit || words(needle.toLower(), 2).isEmpty())
        return std::nullopt;
    const SearchNeedle shape = searchNeedleFor(needle);
    std::optional<QString> best;
    int bestScore = 0;
    int budget = kSearchEntryBudget;
    // Keeping only a strictly better hit is the stable sort's answer: of equal scores
    // the one met first stays.
    const SearchVisit visit = [&](const QString& path, const QString& name) {
        const int value = searchScore(path, name, shape);
        if (value >= kSearchHitThreshold && value > bestScore) {
            best = path;
            bestScore = value;
        }
    };
    for (const QString& root : searchRoots(projectRoot))
        searchWalk(root, 0, budget, visit);
    return best;
}

} // namespace PathOpenerSearch
