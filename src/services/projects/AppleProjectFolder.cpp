/*
 * Finds the folder that holds an Apple project by looking for marker files on disk, and redirects
 * paths that are missing or lie in the source checkout. The resolver tries the path itself, then a
 * folder of the same or the preferred name under the projects root, then, when the path is a
 * projects folder, its children. The first hit ends the search and the normalised path is the
 * fallback. Only the second step can write to disk, by leaving a link at the stale path.
 */
#include "services/projects/AppleProjectFolder.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/ai/FrontierModelStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/WorkspacePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace AppleProjectFolder {

namespace {

const QString kSourceCheckout = QStringLiteral("DUZIVE-Source");

QString projectsRoot() { return WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot()); }

bool isDirectory(const QString& path)
{
    return QFileInfo(path).isDir();
}

// QFileInfo::exists follows links and answers false for a dangling one. The link test counts that
// as existing too, so no new link is attempted where one already stands.
bool exists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Reduces a name to its lower-case ASCII letters and digits, so spellings that differ in case,
// spaces or punctuation compare equal: "My App-2" and "my_app2" both give "myapp2".
QString nameKey(const QString& name)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]"));
    return name.toLower().remove(other);
}

QStringList projectNameHints(const std::optional<QString>& preferredName)
{
    if (!preferredName)
        return {};
    const QString hint = Text::trimmed(*preferredName);
    return hint.isEmpty() ? QStringList() : QStringList{hint};
}

// Leaves a path alone when it exists outside the checkout. Otherwise the preferred name is tried
// before the path's own last component: for ".../DUZIVE-Source/Foo" with the preferred name "Bar",
// the projects root is searched for "Bar", then for "Foo".
std::optional<QString> projectsRootSibling(const QString& path, const std::optional<QString>& preferredName)
{
    const bool insideCheckout = PathText::lastComponent(PathText::parent(path)) == kSourceCheckout
        || path.contains(QLatin1Char('/') + kSourceCheckout + QLatin1Char('/'));
    if (!insideCheckout && exists(path))
        return std::nullopt;
    QStringList hints = projectNameHints(preferredName);
    const QString last = PathText::lastComponent(path);
    // The checkout and "Projects" are containers, not projects, so their names never become hints.
    // A name equal to the preferred one is not tried twice.
    if (!last.isEmpty() && last != kSourceCheckout && last != QLatin1String("Projects") && !hints.contains(last))
        hints.append(last);
    for (const QString& hint : std::as_const(hints)) {
        const QString candidate = PathText::join(projectsRoot(), hint);
        if (isDirectory(candidate))
            return candidate;
    }
    return std::nullopt;
}

// A stale path left inside the source checkout points at the live project again. Only
// inside the writable roots: elsewhere nothing is created on the model's word.
void ensureStalePathSymlink(const QString& stalePath, const QString& resolved)
{
    if (exists(stalePath) || !WorkspaceBoundaryGuard::pathMatchesAnyWritableRoot(stalePath))
        return;
    QDir().mkpath(PathText::parent(stalePath));
    // A relative link is resolved from the folder that holds it: at "<projects>/DUZIVE-Source/Foo"
    // the target "../Foo" leads to "<projects>/Foo". The result is not checked, since the caller
    // returns the sibling whether or not the link was made.
    QFile::link(QStringLiteral("../") + PathText::lastComponent(resolved), stalePath);
}

} // namespace

bool hasXcodeProjectArtifacts(const QString& folder)
{
    if (QFileInfo::exists(PathText::join(folder, QStringLiteral("project.yml")))
        || QFileInfo::exists(PathText::join(folder, QStringLiteral("Package.swift"))))
        return true;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.begin(), entries.end(),
                       [](const QString& entry) { return entry.endsWith(QLatin1String(".xcodeproj")); });
}

// Looks one level down only. The sort makes the result independent of the order in which the
// folder is listed.
QStringList xcodeProjectDirectories(const QString& root)
{
    QStringList found;
    const QDir dir(root);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString full = PathText::join(root, entry);
        if (hasXcodeProjectArtifacts(full))
            found.append(full);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The root is compared as exact text in its normalised form, so the path should be normalised as
// well.
bool isProjectsFolder(const QString& path)
{
    return path == projectsRoot() || PathText::lastComponent(path) == QLatin1String("Projects");
}

QString resolveAppleProjectDirectory(const QString& path, const std::optional<QString>& preferredName)
{
    return resolveAppleProjectDirectory(WorkspacePath(path), preferredName);
}

QString resolveAppleProjectDirectory(const WorkspacePath& normalized, const std::optional<QString>& preferredName)
{
    if (hasXcodeProjectArtifacts(normalized))
        return normalized;
    // While the frontier model store is active this step is skipped: nothing is redirected to a
    // sibling and no link is created.
    if (!FrontierModelStore::isActive()) {
        // An existing folder of the right name is not enough; it must hold project files itself
        // before the path is redirected.
        if (const auto sibling = projectsRootSibling(normalized, preferredName);
            sibling && hasXcodeProjectArtifacts(*sibling)) {
            ensureStalePathSymlink(normalized, *sibling);
            return *sibling;
        }
    }
    if (!isDirectory(normalized) || !isProjectsFolder(normalized))
        return normalized;
    const QStringList children = xcodeProjectDirectories(normalized);
    // A single project is the answer whatever its name, even if a different name was preferred.
    if (children.size() == 1)
        return children.first();
    if (children.isEmpty())
        return normalized;
    for (const QString& hint : projectNameHints(preferredName)) {
        const QString key = nameKey(hint);
        for (const QString& child : children) {
            if (nameKey(PathText::lastComponent(child)) == key)
                return child;
        }
        // No child project matched by key, so a folder with exactly the hinted name is accepted
        // even without project files.
        const QString direct = PathText::join(normalized, hint);
        if (isDirectory(direct))
            return direct;
    }
    // Several projects and no matching hint: the projects folder itself is returned rather than an
    // arbitrary child.
    return normalized;
}

} // namespace AppleProjectFolder
