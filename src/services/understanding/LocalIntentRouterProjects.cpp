// Finding a project folder on disk by name, without a model and without the registry.
#include "services/understanding/LocalIntentRouter.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace LocalIntentRouter {

namespace {

// Finds a project folder by turning the request into search terms, walking the project roots and
// scoring the folders whose names match. findProject runs that whole path and returns the best
// score; resolveKnownProjectPath is a cheaper fallback that compares only top-level names. When no
// name is given, other functions pick a run target from a fixed list or by newest modification
// time. Names are compared through lookupKey on both sides, and listings are sorted, so equal
// candidates resolve the same way on each run. Install folders are read from a cached layout that
// must be loaded first.
constexpr int kProjectScanMaxDepth = 3;

struct ProjectCandidate {
    QString path;
    int score = 0;
};

// Folder names and search terms both pass through this key, so they meet in one form. Comparing a
// raw name with a key would miss matches.
QString lookupKey(const QString& text) { return ProjectNameSanitizer::nameKey(text); }

// Visible entries in name order: the directory's own order is arbitrary on Linux, and
// the first of equal candidates must not depend on it.
QStringList visibleEntries(const QString& folder)
{
    // Hidden is not among the filters, so dot entries are left out. System lets broken links
    // through, so callers that need a folder still have to test for one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// Demands that both the app bundle and its Projects folder exist, so a recorded install that has
// been removed or moved adds no root to the search. Loading has to come before the cached layout
// is read.
std::optional<QString> usableInstallProjectsRoot()
{
    DuziveInstallLayout::loadIfNeeded();
    const auto layout = DuziveInstallLayout::cached();
    if (!layout || !QFileInfo::exists(layout->appBundlePath) || !QFileInfo::exists(layout->projectsPath))
        return std::nullopt;
    return layout->projectsPath;
}

// The recorded install's Projects folder, else the default install's.
QString installProjectsRoot()
{
    DuziveInstallLayout::loadIfNeeded();
    return DuziveInstallLayout::projectsRoot();
}

// Walks the tree depth first and collects scored candidates. A matching project does not stop the
// descent, so projects nested inside it can become candidates too.
void scanForProjects(const QString& path, int depth, const QStringList& terms, QList<ProjectCandidate>& candidates)
{
    if (!QFileInfo(path).isDir())
        return;
    const QStringList entries = visibleEntries(path);
    const bool hasYml = entries.contains(QStringLiteral("project.yml"));
    const bool hasXproj = std::any_of(entries.cbegin(), entries.cend(),
                                      [](const QString& e) { return e.endsWith(QLatin1String(".xcodeproj")); });
    if (hasYml || hasXproj) {
        const QString folderName = PathText::lastComponent(path);
        // Only a folder whose name the request matches is a candidate; the markers and
        // preferences rank those. Otherwise a request naming no project would pick any.
        if (projectNameMatchScore(folderName, terms) > 0) {
            const int score = scoreProject(path, folderName, hasYml, hasXproj, terms);
            // Penalties can push a matching folder to zero or below, and a folder under the source
            // root scores exactly 0; such folders are dropped here.
            if (score >= 1)
                candidates.append({path, score});
        }
    }
    // The root is depth 0, so folders up to three levels below it are examined but nothing deeper.
    // The limit also ends the walk when a linked folder leads back to one of its parents.
    if (depth >= kProjectScanMaxDepth)
        return;
    for (const QString& entry : entries) {
        const QString child = PathText::join(path, entry);
        if (QFileInfo(child).isDir())
            scanForProjects(child, depth + 1, terms, candidates);
    }
}

// The newest top-level folder holding an Xcode project, over the roots in order.
std::optional<QString> newestXcodeFolder(const QStringList& roots)
{
    // Compares whole seconds and replaces the best only on a strictly later time, so on a tie the
    // earlier root and then the earlier name win. Testing for an empty best first lets a folder
    // with no valid time, counted as 0, be chosen when nothing else is there. A folder's time
    // changes when entries directly inside it are added or removed, not when a file deeper down is
    // edited.
    std::optional<QString> best;
    qint64 bestTime = 0;
    for (const QString& root : roots) {
        for (const QString& entry : visibleEntries(root)) {
            const QString candidate = PathText::join(root, entry);
            if (!QFileInfo(candidate).isDir() || !hasRealXcodeProject(candidate))
                continue;
            const QDateTime modified = QFileInfo(candidate).lastModified();
            const qint64 time = modified.isValid() ? modified.toSecsSinceEpoch() : 0;
            if (!best || time > bestTime) {
                best = candidate;
                bestTime = time;
            }
        }
    }
    return best;
}

} // namespace

// The home shorthand is returned unexpanded, and QDir does not expand it, so a caller that lists
// the folder must normalise it first, as webBrowserRepairPlan does.
QString scaffoldRoot(const QString& prompt)
{
    if (prompt.toLower().contains(QLatin1String("desktop")))
        return QStringLiteral("~/Desktop");
    return installProjectsRoot();
}

// Only an .xcodeproj entry directly inside the folder counts; a project.yml alone does not. An
// empty, absent or plain file path gives false.
bool hasRealXcodeProject(const QString& path)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        return false;
    const QStringList entries = visibleEntries(folder);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const QString& e) { return e.endsWith(QLatin1String(".xcodeproj")); });
}

// Builds the terms from the target name, its key, the longer words of the query and groups of
// aliases. "my tone app" keeps "tone" and "app", drops "my" for its two letters, and gains the
// tone generator group. The set removes repeated spellings before sorting.
QStringList projectSearchTerms(const QString& query, const QString& targetName)
{
    const QString lower = query.toLower();
    QSet<QString> terms{targetName.toLower(), lookupKey(targetName)};
    static const QRegularExpression wordRun(QStringLiteral("[\\p{L}\\p{N}]+"));
    for (auto it = wordRun.globalMatch(lower); it.hasNext();) {
        const QString word = it.next().captured(0);
        if (Text::length(word) >= 3)
            terms.insert(word);
    }
    auto add = [&terms](std::initializer_list<const char*> words) {
        for (const char* w : words)
            terms.insert(QString::fromLatin1(w));
    };
    // These tests are plain substring checks on the lower-cased query. The alias groups are
    // independent, so one query can collect several of them, and they also cover known
    // misspellings.
    auto has = [&lower](const char* needle) { return lower.contains(QLatin1String(needle)); };
    if (has("tone") || has("tomne"))
        add({"tonegenerator", "tone", "generator", "tomne", "tone generator"});
    if (has("vodozev"))
        add({"virovedaruzaz", "vodozev", "studio"});
    if (has("moon") || has("flight"))
        add({"moonflightsimulator", "moon", "flight", "simulator", "moon flight"});
    // The leading space in " cal" accepts the short form "business cal" without the full word
    // "calculator".
    if (has("business") && (has("calculator") || has(" cal")))
        add({"businesscalculator", "business calculator", "business cal", "business", "businesscal"});
    if (has("advanced") && has("calculator"))
        add({"advancedcalculator", "advanced calculator", "scientific calculator"});
    if (KeywordMatch::containsAny(lower, {"torrent", "bittorrent", "bit torrent", "allfeaturesliek"}))
        add({"bittorrent", "torrent", "bit torrent", "bittorrentclient", "allfeaturesliek"});
    QStringList list(terms.cbegin(), terms.cend());
    list.sort(); // a set has no order; a fixed one keeps runs alike
    return list;
}

// Adds 100 for each term whose key equals the folder's and 55 for each where one contains the
// other. For folder key "tonegenerator", term keys "tonegenerator", "tone" and "generator" give
// 100 + 55 + 55 = 210. Terms are not merged by key, so two spellings with the same key both count.
// Zero means that no term matched.
int projectNameMatchScore(const QString& folderName, const QStringList& searchTerms)
{
    const QString folder = lookupKey(folderName);
    int score = 0;
    for (const QString& term : searchTerms) {
        const QString t = lookupKey(term);
        // An empty key is contained in every name, so without this skip it would give points to
        // each folder.
        if (t.isEmpty())
            continue;
        if (t == folder)
            score += 100;
        else if (!folder.isEmpty() && (folder.contains(t) || t.contains(folder)))
            score += 55;
    }
    return score;
}

// Starts from the name score, then adds for project markers and adjusts for known names. The 210
// points of a "tonegenerator" folder become 320 with project.yml (+40), an .xcodeproj (+20) and
// the fixed bonus (+50). The result may be negative.
int scoreProject(const QString& dir, const QString& folderName, bool hasYml, bool hasXproj,
                 const QStringList& searchTerms)
{
    // The program's own source tree must never be offered as a user project, so it scores 0 before
    // any bonus can lift it.
    const QString sourceRoot = DuziveInstallLayout::sourceRoot();
    if (!sourceRoot.isEmpty() && PathText::liesUnder(dir, sourceRoot))
        return 0;
    const QString folder = lookupKey(folderName);
    int score = projectNameMatchScore(folderName, searchTerms);
    if (hasYml)
        score += 40;
    if (hasXproj)
        score += 20;
    if (folder == QLatin1String("tonegenerator"))
        score += 50;
    auto anyTerm = [&searchTerms](std::initializer_list<const char*> needles) {
        return std::any_of(searchTerms.cbegin(), searchTerms.cend(), [&needles](const QString& term) {
            return KeywordMatch::containsAny(term, needles);
        });
    };
    const bool business = anyTerm({"business"});
    const bool advanced = anyTerm({"advanced", "scientific"});
    const bool businessFolder = folder == QLatin1String("businesscalculator") || folder == QLatin1String("businesscal");
    const bool advancedFolder = folder == QLatin1String("advancedcalculator");
    // The two calculators share the word "calculator", so the adjustment needs exactly one of them
    // to be asked for. With terms "business" and "calculator", a folder keyed "advancedcalculator"
    // with only an .xcodeproj gets 55 + 20 - 120 = -45 and falls out of the scan. If both kinds
    // are named, neither is favoured.
    if (business && !advanced) {
        score += businessFolder ? 80 : 0;
        score -= advancedFolder ? 120 : 0;
    } else if (advanced && !business) {
        score += advancedFolder ? 80 : 0;
        score -= businessFolder ? 80 : 0;
    }
    if (anyTerm({"torrent", "bittorrent"})) {
        if (folder.contains(QLatin1String("torrent")))
            score += 90;
        if (folder == QLatin1String("rovevovovarerurevirori"))
            score -= 100;
    }
    if (dir.contains(QLatin1String("/ServoTest/"))
        && (folder.contains(QLatin1String("tomne")) || folder == QLatin1String("tone")))
        score -= 35;
    return score;
}

// Corrects the typed name, derives terms from it, scans the roots and returns the highest scorer.
// It gives nothing while discovery is paused, for blank input, or when no folder name matches.
std::optional<QString> findProject(const QString& name)
{
    if (ProjectDiscovery::isPaused())
        return std::nullopt;
    const QString query = correctText(Text::trimmed(name));
    if (query.isEmpty())
        return std::nullopt;
    const QString raw = extractNameRaw(query, query);
    const QString target = ProjectNameSanitizer::sanitize(raw, query);
    const QStringList terms = projectSearchTerms(query, target);

    // A usable install root goes first, which decides ties in its favour. If both roots are the
    // same folder it is scanned twice, which adds equal candidates but does not change the result.
    QStringList roots;
    if (const auto installRoot = usableInstallProjectsRoot())
        roots.append(*installRoot);
    roots.append(ProjectDiscovery::duziveProjectsRoot());
    QList<ProjectCandidate> candidates;
    for (const QString& root : std::as_const(roots))
        scanForProjects(root, 0, terms, candidates);
    if (candidates.isEmpty())
        return std::nullopt;
    // The pointer refers into the candidate list, so the list must not change until the path has
    // been returned. The strict comparison keeps the first of equal scores.
    const ProjectCandidate* best = &candidates.first();
    for (const ProjectCandidate& candidate : std::as_const(candidates)) {
        if (candidate.score > best->score)
            best = &candidate;
    }
    return best->path;
}

// Returns the first top-level folder whose key equals, contains or is contained in the query's
// key. This is the first match, not the best one, and it need not hold an Xcode project. The roots
// are tried in the reverse of findProject's order.
std::optional<QString> resolveKnownProjectPath(const QString& query)
{
    const QString key = lookupKey(query);
    // Containment works in both directions, so a key of one or two characters would match almost
    // any folder.
    if (key.size() < 3)
        return std::nullopt;
    for (const QString& root : {ProjectDiscovery::duziveProjectsRoot(), installProjectsRoot()}) {
        for (const QString& entry : visibleEntries(root)) {
            const QString e = lookupKey(entry);
            const QString path = PathText::join(root, entry);
            if (!e.isEmpty() && (e == key || e.contains(key) || key.contains(e)) && QFileInfo(path).isDir())
                return path;
        }
    }
    return std::nullopt;
}

std::optional<QString> mostRecentScaffoldProject()
{
    return newestXcodeFolder({installProjectsRoot(), ProjectDiscovery::duziveProjectsRoot()});
}

const QStringList& preferredRunTargetNames()
{
    static const QStringList names{
        QStringLiteral("MacFanControl"),      QStringLiteral("FancontrolafterwardsFanContr"),
        QStringLiteral("FancontrolsfanFanControls"), QStringLiteral("Bittorrent"),
        QStringLiteral("BitTorrent"),         QStringLiteral("BusinessCalculator"),
        QStringLiteral("AdvancedCalculator"), QStringLiteral("InternetSecurity"),
        QStringLiteral("VoiceRecorderPro"),   QStringLiteral("ToneGenerator"),
        QStringLiteral("MoonFlightSimulator"), QStringLiteral("RovevovovareRurEvirori")};
    return names;
}

// Tries the preferred names in list order, each in both roots, before moving to the next name. A
// name early in the list therefore beats a later one whatever its root or age, and modification
// time decides only when none of them holds an Xcode project.
std::optional<QString> preferredRunTargetFromDisk()
{
    const QStringList roots{ProjectDiscovery::duziveProjectsRoot(), installProjectsRoot()};
    for (const QString& name : preferredRunTargetNames()) {
        for (const QString& root : roots) {
            const QString path = PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(root), name);
            if (hasRealXcodeProject(path))
                return path;
        }
    }
    return newestXcodeFolder(roots);
}

} // namespace LocalIntentRouter
