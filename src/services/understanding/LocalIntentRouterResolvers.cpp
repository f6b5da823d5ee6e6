// Which one project folder a request means: the chat's own project first, then the
// sample project families named in the text, then a name search, then a default.
#include "services/understanding/LocalIntentRouter.h"

#include "platform/PathText.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectNameSanitizer.h"

#include <QFileInfo>

namespace LocalIntentRouter {

namespace {

QString normalisedRoot(const QString& path) { return WorkspaceBoundaryGuard::normalizeWorkspacePath(path); }

std::optional<QString> withXcodeProject(const std::optional<QString>& path)
{
    return path && hasRealXcodeProject(*path) ? path : std::nullopt;
}

// The scaffold root's folder of that name, when it exists.
std::optional<QString> scaffoldFolder(const QString& prompt, const QString& name)
{
    const QString path = PathText::join(normalisedRoot(scaffoldRoot(prompt)), name);
    return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
}

} // namespace

std::optional<QString> resolveRunProjectPath(const QString& lower, const QString& corrected, const QString& projectRoot)
{
    const QString root = normalisedRoot(projectRoot);
    if (!root.isEmpty()) {
        if (auto locked = withXcodeProject(ProjectNameSanitizer::resolveLockedSessionPath(root)))
            return locked;
        if (hasRealXcodeProject(root))
            return root;
    }
    if (auto path = withXcodeProject(ProjectNameSanitizer::torrentProjectPath(corrected)))
        return path;
    if (auto path = withXcodeProject(ProjectNameSanitizer::calculatorProjectPath(corrected)))
        return path;
    if (auto path = ProjectNameSanitizer::fanControlProjectPath(corrected))
        return path;
    if (auto path = browserFeatureProjectPath(corrected))
        return path;
    if (auto path = withXcodeProject(resolveOpenProjectPath(lower, corrected, projectRoot)))
        return path;
    if (auto path = preferredRunTargetFromDisk())
        return path;
    return mostRecentScaffoldProject();
}

std::optional<QString> resolveOpenProjectPath(const QString& lower, const QString& corrected, const QString& projectRoot)
{
    const QString root = normalisedRoot(projectRoot);
    if (!root.isEmpty() && isOpenScaffoldProject(root))
        return root;
    if (KeywordMatch::containsAny(lower, {"open it", "open this", "open that"})) {
        if (auto recent = mostRecentScaffoldProject())
            return recent;
    }
    const QString query = extractOpenProjectQuery(corrected, lower);
    if (query.isEmpty())
        return mostRecentScaffoldProject();
    if (auto found = findProject(query))
        return found;
    return resolveKnownProjectPath(query);
}

std::optional<QString> resolveVerificationProjectDir(const QString& prompt, const QString& lower,
                                                     const QString& projectRoot)
{
    const QString root = normalisedRoot(projectRoot);
    if (!root.isEmpty() && QFileInfo::exists(root) && isOpenScaffoldProject(root))
        return root;
    if (KeywordMatch::containsAny(lower, {"moon", "flight", "simulator"})) {
        if (auto found = findProject(QStringLiteral("moon flight")))
            return found;
        if (auto found = findProject(QStringLiteral("MoonFlightSimulator")))
            return found;
        if (auto folder = scaffoldFolder(prompt, QStringLiteral("MoonFlightSimulator")))
            return folder;
    }
    if (KeywordMatch::containsAny(lower, {"tone", "generator"})) {
        if (auto found = findProject(QStringLiteral("tone generator")))
            return found;
        if (auto folder = scaffoldFolder(prompt, QStringLiteral("ToneGenerator")))
            return folder;
    }
    return findProject(prompt);
}

std::optional<QString> browserFeatureProjectPath(const QString& prompt)
{
    if (!looksLikeBrowserFeatureAddition(prompt.toLower()))
        return std::nullopt;
    if (auto folder = scaffoldFolder(prompt, QStringLiteral("RovevovovareRurEvirori")))
        return folder;
    if (auto found = findProject(QStringLiteral("professional web browser")))
        return found;
    return findProject(QStringLiteral("browser"));
}

QString primaryContentViewPath(const QString& dir)
{
    for (const char* relative : {"Sources/ContentView.swift", "Sources/Views/ContentView.swift", "ContentView.swift"}) {
        const QString path = PathText::join(dir, QString::fromLatin1(relative));
        if (QFileInfo::exists(path))
            return path;
    }
    return PathText::join(dir, QStringLiteral("Sources/ContentView.swift"));
}

} // namespace LocalIntentRouter
