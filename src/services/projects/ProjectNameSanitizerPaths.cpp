// The path half of the project name sanitizer: which folder under the projects root a
// request means, and which folder really holds the chat's locked project.
#include "services/projects/ProjectNameSanitizer.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/WorkspacePath.h"
#include "services/projects/AppleProjectFolder.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectNameSanitizer {

namespace {

QString normalisedPath(const QString& path) { return WorkspaceBoundaryGuard::normalizeWorkspacePath(path); }

QString defaultProjectsRoot() { return DuziveInstallLayout::projectsRoot(); }

QString rootOf(const std::optional<QString>& projectsRoot)
{
    return normalisedPath(projectsRoot.value_or(defaultProjectsRoot()));
}

// Last path component, lower case, letters a-z and digits only.
QString folderKey(const QString& path) { return nameKey(PathText::lastComponent(path)); }

bool pathExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// The newest fan folder with Xcode artifacts under `root`, else root/MacFanControl.
QString newestFanFolder(const QString& root)
{
    std::optional<QString> newest;
    qint64 newestTime = 0;
    // A missing root lists nothing, so the loop is skipped and the MacFanControl path is returned.
    // Sorting by name settles which folder wins when times are equal.
    const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        // This is a substring test, so "Fantasy" passes it as well; the Xcode artifact check below
        // then decides.
        if (entry.startsWith(u'.') || !entry.toLower().contains(QLatin1String("fan")))
            continue;
        const QString path = PathText::join(root, entry);
        const QFileInfo info(path);
        if (!info.isDir() || !AppleProjectFolder::hasXcodeProjectArtifacts(path))
            continue;
        // The time is that of the folder itself, not of files deeper inside it. An invalid time
        // counts as 0 and so loses to a folder dated after 1970.
        const QDateTime modified = info.lastModified();
        const qint64 time = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
        // The first hit is taken whatever its time, even 0. After that the comparison is strict,
        // so of two equally old folders the one earlier by name stays.
        if (!newest || time > newestTime) {
            newest = path;
            newestTime = time;
        }
    }
    // The fallback path is not checked and may not exist yet, so callers must not take the result
    // as proof of a folder.
    return newest.value_or(PathText::join(root, QStringLiteral("MacFanControl")));
}

// Whether a folder whose folderKey() is `key` is the project the request talks about.
bool keyMatchesPrompt(const QString& k, const QString& prompt)
{
    const QString lower = prompt.toLower();
    // The first topic found decides and returns, so the order of these tests matters: a text that
    // is both a fan and a torrent request is judged by "fan" alone.
    if (fanControlFolderName(prompt))
        return k.contains(QLatin1String("fan")) || k == QLatin1String("macfancontrol");
    // The second test lets in short names: for "BusinessCal" the key is "businesscal", which
    // matches a folder "BusinessCal2" although that lacks the word "calculator".
    if (const auto calculator = calculatorFolderName(prompt))
        return k.contains(QLatin1String("calculator")) || k.contains(folderKey(*calculator));
    if (torrentFolderName(prompt))
        return k.contains(QLatin1String("torrent"));
    if (lower.contains(QLatin1String("browser")))
        return k.contains(QLatin1String("browser"));
    if (const auto semantic = inferSemanticName(prompt)) {
        // Texts with the word "browser" have returned above, so here the browser sample was
        // inferred from other words, and then no folder matches.
        if (*semantic == QLatin1String("RovevovovareRurEvirori"))
            return false;
        return k.contains(folderKey(*semantic));
    }
    // With no known topic and no request for a new app, there is nothing to hold against the
    // folder, so whatever is open matches.
    if (!looksLikeNewAppBuildRequest(lower))
        return true;
    if (k.contains(QLatin1String("browser")) || k.contains(QLatin1String("torrent")))
        return false;
    // A calculator folder matches a new app request only when the text says "calculator"; a folder
    // such as "MoonGame" passes.
    return !(k.contains(QLatin1String("calculator")) && !lower.contains(QLatin1String("calculator")));
}

// shouldPreserveLockedProjectPath() for a locked path already made; false when empty.
bool preservesLockedPath(const WorkspacePath& locked, const QString& prompt)
{
    if (locked.isEmpty())
        return false;
    // The tests below use the resolved folder, whose name can differ from the locked one, for
    // example after a move to the Bittorrent folder.
    const auto resolved = resolveLockedSessionPath(locked);
    if (!resolved || !AppleProjectFolder::hasXcodeProjectArtifacts(*resolved))
        return false;
    const QString k = folderKey(*resolved);
    const QString lower = prompt.toLower();
    if (const auto semantic = inferSemanticName(prompt)) {
        // The browser sample keeps the lock whatever the folder is called. Other samples need an
        // equal key here; "tonegenerator2" for "tonegenerator" can still pass through the looser
        // test in keyMatchesPrompt().
        if (*semantic == QLatin1String("RovevovovareRurEvirori") || k == folderKey(*semantic))
            return true;
    }
    if (const auto calculator = calculatorFolderName(prompt)) {
        if (k == folderKey(*calculator))
            return true;
    }
    // A torrent folder is kept even for a build request, while a build request on another folder
    // gives up the lock. The fan block below follows the same pattern.
    if (torrentFolderName(prompt)) {
        if (k.contains(QLatin1String("torrent")))
            return true;
        if (looksLikeNewAppBuildRequest(lower))
            return false;
    }
    if (fanControlFolderName(prompt)) {
        if (k.contains(QLatin1String("fan")))
            return true;
        if (looksLikeNewAppBuildRequest(lower))
            return false;
    }
    return keyMatchesPrompt(k, prompt);
}

} // namespace

std::optional<QString> calculatorProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot)
{
    const auto name = calculatorFolderName(prompt);
    if (!name)
        return std::nullopt;
    // The path is built from the name alone, without a look at the disk, so the folder may not
    // exist.
    return PathText::join(projectsRoot ? normalisedPath(*projectsRoot) : defaultProjectsRoot(), *name);
}

std::optional<QString> torrentProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot)
{
    const auto name = torrentFolderName(prompt);
    if (!name)
        return std::nullopt;
    return PathText::join(projectsRoot ? normalisedPath(*projectsRoot) : defaultProjectsRoot(), *name);
}

std::optional<QString> referenceProductProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot)
{
    const auto name = referenceProductName(prompt);
    return name ? std::optional<QString>(PathText::join(rootOf(projectsRoot), *name)) : std::nullopt;
}

std::optional<QString> explicitNamedProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot)
{
    const auto name = explicitName(prompt);
    if (!name)
        return std::nullopt;
    const QString root = rootOf(projectsRoot);
    // A request for another project must not land in an existing folder: if root/Notes exists, the
    // name "Notes" becomes "Notes2". Without these words the same name leads back to the existing
    // folder.
    if (KeywordMatch::containsAny(prompt.toLower(), {"another", "separate"}))
        return PathText::join(root, uniqueFolderName(*name, root));
    return PathText::join(root, *name);
}

std::optional<QString> fanControlProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot)
{
    if (!fanControlFolderName(prompt))
        return std::nullopt;
    return newestFanFolder(rootOf(projectsRoot));
}

std::optional<QString> intendedProjectPath(const QString& prompt, const std::optional<QString>& projectsRoot)
{
    // The first step that yields a path wins. A name given by the user comes before the topic
    // rules, so a calculator called "Abacus" goes to root/Abacus, and the compared product comes
    // last.
    for (auto step : {explicitNamedProjectPath, fanControlProjectPath, calculatorProjectPath, torrentProjectPath,
                      referenceProductProjectPath}) {
        if (auto path = step(prompt, projectsRoot))
            return path;
    }
    const QString root = rootOf(projectsRoot);
    const QString lower = prompt.toLower();
    const QString browser = QStringLiteral("RovevovovareRurEvirori");
    const auto semantic = inferSemanticName(prompt);
    if (lower.contains(QLatin1String("browser")) && semantic == browser)
        return PathText::join(root, browser);
    // A sample name alone is not enough: its folder must exist, or the text must ask for a new
    // app. Otherwise a passing mention would point to a folder that is not there.
    if (semantic && *semantic != browser) {
        const QString path = PathText::join(root, *semantic);
        if (pathExists(path) || looksLikeNewAppBuildRequest(lower))
            return path;
    }
    if (looksLikeNewAppBuildRequest(lower)) {
        // The prompt serves as raw name and as context, so a sample name is looked for before a
        // slug is made. "MyApp" is the fallback of sanitize() and here means that no name was
        // found.
        const QString name = sanitize(prompt, prompt);
        if (name != QLatin1String("MyApp") && !isBrokenFolderName(name))
            return PathText::join(root, name);
    }
    return std::nullopt;
}

bool openProjectMatchesPrompt(const QString& openPath, const QString& prompt)
{
    // Only the last path component is compared, so where the folder lies makes no difference.
    return keyMatchesPrompt(folderKey(normalisedPath(openPath)), prompt);
}

std::optional<QString> resolveLockedSessionPath(const QString& path)
{
    if (Text::trimmed(path).isEmpty())
        return std::nullopt;
    return resolveLockedSessionPath(WorkspacePath(path));
}

std::optional<QString> resolveLockedSessionPath(const WorkspacePath& p)
{
    if (Text::trimmed(p).isEmpty())
        return std::nullopt;
    const bool exists = pathExists(p);
    if (exists && AppleProjectFolder::hasXcodeProjectArtifacts(p))
        return p;
    if (exists) {
        // The folder exists but holds no artifacts itself, so the directory proposed for it is
        // taken, provided that it exists and has them.
        const QString d = AppleProjectFolder::resolveAppleProjectDirectory(p, std::nullopt);
        if (pathExists(d) && AppleProjectFolder::hasXcodeProjectArtifacts(d))
            return d;
    }
    const QString key = folderKey(p);
    bool torrentLike = false;
    for (const char* alias : {"allfeaturesliek", "allfeatures", "bittorrent", "torrent", "bit torrent"}) {
        // Keys hold no spaces, so the alias must lose its own before comparing.
        const QString a = QString::fromLatin1(alias).remove(u' ');
        // Containment counts both ways: "bittorrent2" contains an alias, and "torr" is contained
        // in one. An empty key has to be ruled out because every string contains the empty one.
        if (!key.isEmpty() && (key.contains(a) || a.contains(key)))
            torrentLike = true;
    }
    if (torrentLike) {
        // This is also tried when the locked path no longer exists. Both spellings are needed
        // where file names are case-sensitive.
        for (const char* name : {"Bittorrent", "BitTorrent"}) {
            const QString candidate = PathText::join(normalisedPath(defaultProjectsRoot()), QString::fromLatin1(name));
            if (pathExists(candidate) && AppleProjectFolder::hasXcodeProjectArtifacts(candidate))
                return candidate;
        }
    }
    return exists ? std::optional<QString>(p) : std::nullopt;
}

bool shouldPreserveLockedProjectPath(const std::optional<QString>& locked, const QString& prompt)
{
    if (!locked || locked->isEmpty())
        return false;
    return preservesLockedPath(WorkspacePath(*locked), prompt);
}

std::optional<QString> reconcileProjectPath(const std::optional<QString>& candidate, const QString& prompt)
{
    const WorkspacePath cand = candidate ? WorkspacePath(*candidate) : WorkspacePath();
    const QString k = folderKey(cand);
    const QString root = normalisedPath(defaultProjectsRoot());
    // A candidate called "Projects" is taken as the parent of projects, not as a project; torrent
    // and calculator requests then go on to the later steps instead of returning their default
    // path.
    const bool namesProjectsFolder = PathText::lastComponent(cand) == QLatin1String("Projects");
    auto lockedOrCandidate = [&cand] { return resolveLockedSessionPath(cand).value_or(cand.text()); };

    if (torrentFolderName(prompt)) {
        const QString t = PathText::join(root, QStringLiteral("Bittorrent"));
        if (cand.isEmpty())
            return t;
        // The resolved folder counts, so a candidate with an old alias for a name can end at the
        // real torrent folder.
        if (const auto locked = resolveLockedSessionPath(cand); locked && folderKey(*locked).contains(QLatin1String("torrent")))
            return locked;
        if (k.contains(QLatin1String("torrent")) || k.contains(QLatin1String("allfeatures")))
            return lockedOrCandidate();
        if (!namesProjectsFolder)
            return t;
    }
    if (fanControlFolderName(prompt)) {
        // A candidate without "fan" in its name, "Projects" included, is replaced, so this block
        // returns in every case.
        if (cand.isEmpty() || !k.contains(QLatin1String("fan")))
            return newestFanFolder(root);
        return lockedOrCandidate();
    }
    if (const auto calculator = calculatorFolderName(prompt)) {
        const QString p = PathText::join(root, *calculator);
        if (cand.isEmpty())
            return p;
        if (k == calculator->toLower())
            return cand.text();
        // A differently named calculator folder is swapped for its sibling, keeping the parent:
        // /work/BusinessCal with "AdvancedCalculator" gives /work/AdvancedCalculator, not a path
        // under the default root.
        if (KeywordMatch::containsAny(k, {"calculator", "businesscal", "advancedcal"}))
            return PathText::join(PathText::parent(cand), *calculator);
        if (!namesProjectsFolder)
            return p;
    }
    if (preservesLockedPath(cand, prompt)) {
        if (auto locked = resolveLockedSessionPath(cand))
            return locked;
    }
    std::optional<QString> preferredName;
    if (const auto semantic = inferSemanticName(prompt); semantic && !semantic->isEmpty()) {
        const QString q = PathText::join(root, *semantic);
        // An existing sample folder under the root wins over the candidate; one that does not
        // exist is mostly passed on below as the preferred name.
        if (pathExists(q)) {
            if (*semantic == QLatin1String("RovevovovareRurEvirori") && preservesLockedPath(cand, prompt))
                return lockedOrCandidate();
            return q;
        }
        if (calculatorFolderName(prompt))
            return q;
        preferredName = semantic;
    }
    // Without a candidate there is nothing to search, so the argument is returned unchanged.
    if (cand.isEmpty())
        return candidate;
    return AppleProjectFolder::resolveAppleProjectDirectory(cand, preferredName);
}

} // namespace ProjectNameSanitizer
