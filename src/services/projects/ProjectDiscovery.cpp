/*
 * Decides which folders may appear as the user's projects, by location, by name and by a stored
 * exclusion list. Most overloads that take text only build a WorkspacePath and pass it on, so the
 * rule itself sits in the other overload. The exclusion list is a setting of ProjectRegistry that
 * is read and written back whole. The check for found folders builds on the hide rule and adds its
 * own name rules.
 */
#include "services/projects/ProjectDiscovery.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/WorkspacePath.h"
#include "services/projects/LastProjectFolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectRegistry.h"

#include <QDir>
#include <QRegularExpression>

namespace ProjectDiscovery {

namespace {

// Adding, removing and looking up all build their key here, so ".../Foo" and ".../foo" share one
// entry. An entry stored in another form would not be found.
QString discoveryExclusionKey(const WorkspacePath& path)
{
    return path.text().toLower();
}

} // namespace

bool isPaused() { return discoveryPaused.value(); }

void migratePrefs()
{
    searchDesktopFolder.set(false);
    searchDownloadsFolder.set(false);
    const Setting<QString>* lastProjectPath = LastProjectFolder::registeredSetting();
    if (!lastProjectPath)
        return;
    // Asks for the stored value itself: when nothing was stored, there is nothing to forget.
    const auto stored = lastProjectPath->stored();
    if (stored && StudioHomePath::looksLikePersonalFolderPath(*stored))
        lastProjectPath->remove();
}

QString applicationSupportRoot()
{
    return DuziveInstallLayout::appSupportDirectory();
}

QString duziveProjectsRoot()
{
    return DuziveInstallLayout::appSupportProjectsDirectory();
}

QString virovedAruzazRoot()
{
    const QString folder = PathText::join(applicationSupportRoot(), QStringLiteral("VirovedAruzaz"));
    QDir().mkpath(folder); // a failure leaves the choice to the install's source lookup
    return DuziveInstallLayout::resolveStudioSourcePath(folder);
}

QString settingsTestScratchFolder()
{
    return PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("_settings_test"));
}

bool isSettingsTestScratch(const QString& path)
{
    return isSettingsTestScratch(WorkspacePath(path));
}

bool isSettingsTestScratch(const WorkspacePath& path)
{
    return !path.isEmpty() && WorkspacePath(settingsTestScratchFolder()).contains(path);
}

// Location is tested first, then fixed names, without regard to case. Some names match anywhere in
// the text, others must be the whole name: "ServoTest" is hidden by that rule, "ServoTest2" is
// not. A given name replaces only the last component; the path is still tested in full.
bool shouldHideFromSidebar(const QString& path, const std::optional<QString>& name)
{
    if (StudioHomePath::looksLikePersonalFolderPath(path) || WorkspaceBoundaryGuard::isOutsideWorkspace(path)
        || isSettingsTestScratch(path))
        return true;
    const QString lowerPath = path.toLower();
    const QString lowerName = name.value_or(PathText::lastComponent(path)).toLower();
    return lowerPath.contains(QLatin1String("vodozev")) || lowerName.contains(QLatin1String("vodozev"))
           || lowerPath.contains(QLatin1String("/documents/virovedaruzaz"))
           || lowerName == QLatin1String("virovedaruzaz") || lowerPath.contains(QLatin1String("/rever ov/"))
           || lowerName.startsWith(QLatin1String("_settings_test"))
           || lowerName == QLatin1String("servomotorback") || lowerName == QLatin1String("servotest");
}

bool isStudioProjectsPath(const QString& path)
{
    return isStudioProjectsPath(WorkspacePath(path));
}

bool isStudioProjectsPath(const WorkspacePath& path)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot());
    // With no projects root no path counts as inside it; the check keeps an empty root out of the
    // comparison.
    return !root.isEmpty() && PathText::liesUnder(path, root);
}

int canonicalPathScore(const QString& path)
{
    return canonicalPathScore(WorkspacePath(path));
}

// The install's folder is tested first, so a path under both roots scores 3. The second test asks
// for the application-support folder, which is created when missing, so scoring a path can touch
// the disk.
int canonicalPathScore(const WorkspacePath& path)
{
    if (isStudioProjectsPath(path))
        return 3;
    return PathText::liesUnder(path, duziveProjectsRoot()) ? 2 : 0;
}

void excludeFromScan(const QString& path)
{
    const QString key = discoveryExclusionKey(WorkspacePath(path));
    QStringList stored = ProjectRegistry::excludedPaths.value();
    // Duplicates are dropped from the local copy only; the cleaned list reaches the store when a
    // new key is added with it.
    stored.removeDuplicates();
    if (stored.contains(key))
        return;
    stored.append(key);
    ProjectRegistry::excludedPaths.set(stored);
}

void unexcludeFromScan(const QString& path)
{
    unexcludeFromScan(WorkspacePath(path));
}

void unexcludeFromScan(const WorkspacePath& path)
{
    const QString key = discoveryExclusionKey(path);
    QStringList stored = ProjectRegistry::excludedPaths.value();
    // Nothing is written when the key is not listed, so calling this for a path that was never
    // excluded leaves the setting as it is.
    if (!stored.contains(key))
        return;
    stored.removeDuplicates();
    stored.removeAll(key);
    ProjectRegistry::excludedPaths.set(stored);
}

bool isExcludedFromScan(const QString& path)
{
    return ProjectRegistry::excludedPaths.value().contains(discoveryExclusionKey(WorkspacePath(path)));
}

// The order of the tests matters: a blank name is rejected even for a saved record, while the hide
// rule and the name rules apply only to folders not yet saved.
bool shouldExcludeAutoDiscoveredFolder(const QString& name, const QString& path,
                                       const QSet<QString>& explicitlySavedPaths)
{
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        return true;
    const WorkspacePath normalized(path);
    // The set must hold normalised paths in their own case, unlike the exclusion list, which is
    // lower-cased.
    if (explicitlySavedPaths.contains(normalized))
        return false;
    if (shouldHideFromSidebar(normalized, trimmed) || ProjectNameSanitizer::isBrokenFolderName(trimmed)
        || trimmed.contains(QLatin1Char(' ')))
        return true;
    // Numbered copies the animation template leaves behind when a build is retried.
    static const QRegularExpression numberedAnimationCopy(QStringLiteral("\\AAnimationApp\\d*\\z"),
                                                          QRegularExpression::UseUnicodePropertiesOption);
    // The pattern spans the whole name and is case-sensitive: "AnimationApp" and "AnimationApp12"
    // match, "AnimationApp2b" and "MyAnimationApp" do not. With Unicode properties on, digits of
    // other scripts count too.
    return numberedAnimationCopy.match(trimmed).hasMatch();
}

} // namespace ProjectDiscovery
