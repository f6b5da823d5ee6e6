/*
 * Turns the property list of an Xcode project into a tree of groups and a list of targets. The
 * list is a flat table of objects that refer to each other by id, so reading starts at the root
 * object and follows ids from there. The walk through the groups must come first: it resolves the
 * paths and records the files and folders by id, and the targets are then matched against that
 * record. A failure at any stage of opening or parsing returns a reason as text, worded to follow
 * a mention of the project.
 */
#include "services/xcode/XcodeProjectFile.h"

#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/xcode/OpenStepPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVariantHash>

namespace {

// Far above any real project file (a large app's is a few megabytes).
constexpr qint64 kLargestProjectFile = 32 * 1024 * 1024;
// Groups nested deeper than this are not followed (a real project has a handful of levels).
constexpr int kDeepestGroup = 32;

// Looks up objects by id and resolves them against the project folder. It holds the table by
// reference, so the table must outlive it; read() keeps both as locals, the table declared first.
class ProjectObjects {
public:
    ProjectObjects(const QVariantHash& objects, QString projectFolder)
        : m_objects(objects)
        , m_folder(std::move(projectFolder))
    {
    }

    // An unknown id gives an empty hash, so a dangling reference needs no test of its own: it
    // reads as an entry without keys, which the callers then skip.
    QVariantHash object(const QVariant& id) const { return m_objects.value(id.toString()).toHash(); }

    // The path an entry stands for, from its parent group's; none outside the project.
    std::optional<QString> resolve(const QVariantHash& entry, const QString& parentPath) const
    {
        // An entry without a source tree counts as relative to its group: under /w/App, the path
        // "Views/A.swift" gives /w/App/Views/A.swift. A group without a path passes on its
        // parent's.
        const QString tree = entry.value(QStringLiteral("sourceTree"), QStringLiteral("<group>")).toString();
        const QString path = entry.value(QStringLiteral("path")).toString();
        QString resolved;
        if (tree == QLatin1String("<group>"))
            resolved = path.isEmpty() ? parentPath : PathText::join(parentPath, path);
        else if (tree == QLatin1String("SOURCE_ROOT"))
            resolved = path.isEmpty() ? m_folder : PathText::join(m_folder, path);
        else if (tree == QLatin1String("<absolute>"))
            resolved = path;
        else
            return std::nullopt; // products, SDKs, the developer folder: not the project's files
        // Cleaning must come before the test, since it works out the ".." parts: for the project
        // folder /w, "/w/App/../../x" becomes "/x" and is rejected.
        resolved = QDir::cleanPath(resolved);
        if (!PathText::liesUnder(resolved, m_folder))
            return std::nullopt;
        return resolved;
    }

    // A group's members, each with its path; `paths` learns every file reference's path,
    // which the targets' build files name by reference only.
    QList<XcodeProjectFile::Item> members(const QVariantHash& group, const QString& groupPath, int depth,
                                          QSet<QString>& seen, QHash<QString, XcodeProjectFile::Item>& byId) const
    {
        QList<XcodeProjectFile::Item> items;
        for (const QVariant& childId : group.value(QStringLiteral("children")).toList()) {
            const QString id = childId.toString();
            // Each entry is taken once: a group that holds itself, or an entry named by two
            // groups, costs nothing more (the project file is untrusted text).
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const QVariantHash child = object(childId);
            const std::optional<QString> path = resolve(child, groupPath);
            // A group that is left out here takes its whole subtree with it, and none of those
            // entries can appear among a target's sources either.
            if (!path)
                continue;
            const QString isa = child.value(QStringLiteral("isa")).toString();
            XcodeProjectFile::Item item;
            item.path = *path;
            // The name comes from the entry itself, else from the last part of its own path, else,
            // further down, from the resolved path.
            item.name = child.value(QStringLiteral("name")).toString();
            if (item.name.isEmpty())
                item.name = PathText::lastComponent(child.value(QStringLiteral("path")).toString());
            if (isa == QLatin1String("PBXGroup") || isa == QLatin1String("PBXVariantGroup")) {
                item.kind = XcodeProjectFile::Item::Kind::group;
                // The main group's members are read at depth 0. A group met at depth 32 gets no
                // children, and if it lists any, the check below drops it; a group that lists none
                // is kept.
                if (depth < kDeepestGroup)
                    item.children = members(child, *path, depth + 1, seen, byId);
                // A group that held only products or frameworks has nothing of the project's.
                if (item.children.isEmpty() && !child.value(QStringLiteral("children")).toList().isEmpty())
                    continue;
            } else if (isa == QLatin1String("PBXFileSystemSynchronizedRootGroup")
                       || child.value(QStringLiteral("lastKnownFileType")).toString() == QLatin1String("folder")) {
                // This test stands before the one for files because a folder reference is itself a
                // PBXFileReference and would otherwise be taken for a file. The folder's contents
                // are not listed here.
                item.kind = XcodeProjectFile::Item::Kind::folder;
            } else if (isa == QLatin1String("PBXFileReference") || isa == QLatin1String("XCVersionGroup")) {
                item.kind = XcodeProjectFile::Item::Kind::file;
            } else {
                // Also reached for an id with no object: its empty entry resolves to the parent's
                // path but has no isa.
                continue;
            }
            if (item.name.isEmpty())
                item.name = PathText::lastComponent(item.path);
            // Recorded before the item is moved into the list, which would leave it empty. Groups
            // stay out, so a build file that refers to one adds no source.
            if (item.kind != XcodeProjectFile::Item::Kind::group)
                byId.insert(id, item);
            items.append(std::move(item));
        }
        return items;
    }

    QList<XcodeProjectFile::Target> targets(const QVariantHash& project,
                                            const QHash<QString, XcodeProjectFile::Item>& byId) const
    {
        QList<XcodeProjectFile::Target> targets;
        for (const QVariant& targetId : project.value(QStringLiteral("targets")).toList()) {
            const QVariantHash target = object(targetId);
            XcodeProjectFile::Target read;
            read.name = target.value(QStringLiteral("name")).toString();
            // Covers a target id that leads to no object as well as a target without a name.
            if (read.name.isEmpty())
                continue;
            read.productType = target.value(QStringLiteral("productType")).toString();
            for (const QVariant& phaseId : target.value(QStringLiteral("buildPhases")).toList()) {
                const QVariantHash phase = object(phaseId);
                if (phase.value(QStringLiteral("isa")).toString() != QLatin1String("PBXSourcesBuildPhase"))
                    continue;
                for (const QVariant& buildFileId : phase.value(QStringLiteral("files")).toList()) {
                    // A phase lists build files, not files: each one points through fileRef to the
                    // file reference, whose id is the key in the record. A reference the group
                    // walk did not record is passed over.
                    const QString ref = object(buildFileId).value(QStringLiteral("fileRef")).toString();
                    const auto item = byId.constFind(ref);
                    if (item != byId.constEnd())
                        read.sources.append(*item);
                }
            }
            // Synchronised folders have no build files; the target names them directly by the id
            // under which the group walk recorded them.
            for (const QVariant& folderId : target.value(QStringLiteral("fileSystemSynchronizedGroups")).toList()) {
                const auto item = byId.constFind(folderId.toString());
                if (item != byId.constEnd())
                    read.sources.append(*item);
            }
            targets.append(std::move(read));
        }
        return targets;
    }

private:
    const QVariantHash& m_objects;
    QString m_folder;
};

} // namespace

std::variant<XcodeProjectFile, QString> XcodeProjectFile::read(const QString& bundle)
{
    const QString file = PathText::join(bundle, QStringLiteral("project.pbxproj"));
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("it has no project.pbxproj");
    // Tested before reading so that an oversized file gets its own message. The limit is 33554432
    // bytes, shown as 32 MB, and a file of exactly that size passes.
    if (info.size() > kLargestProjectFile)
        return QStringLiteral("its project.pbxproj is larger than %1 MB").arg(kLargestProjectFile / (1024 * 1024));
    const std::optional<QString> text = Utf8File::read(file, kLargestProjectFile);
    if (!text)
        return QStringLiteral("its project.pbxproj cannot be read as UTF-8 text");
    const OpenStepPlist::Parsed parsed = OpenStepPlist::parse(*text);
    if (!parsed.ok())
        return QStringLiteral("its project.pbxproj is damaged (%1)").arg(parsed.error);

    // A value of another type converts to an empty hash, so a well-formed list that is no project
    // ends at the isa test below.
    const QVariantHash top = parsed.value.toHash();
    const QVariantHash objects = top.value(QStringLiteral("objects")).toHash();
    // The bundle path is cleaned first so that a trailing slash does not count as a level:
    // "/w/App.xcodeproj/" gives the folder /w.
    const QString folder = QDir::cleanPath(PathText::parent(QDir::cleanPath(bundle)));
    const ProjectObjects project(objects, folder);
    const QVariantHash root = project.object(top.value(QStringLiteral("rootObject")));
    if (root.value(QStringLiteral("isa")).toString() != QLatin1String("PBXProject"))
        return QStringLiteral("its project.pbxproj names no project");
    const QVariantHash mainGroup = project.object(root.value(QStringLiteral("mainGroup")));
    if (mainGroup.isEmpty())
        return QStringLiteral("its project.pbxproj has no main group");

    XcodeProjectFile read;
    // The main group counts as seen from the start, so a group that names it as a child cannot
    // lead the walk round again.
    QSet<QString> seen{root.value(QStringLiteral("mainGroup")).toString()};
    QHash<QString, Item> byId;
    // If the main group's own path is not usable, its members are resolved from the project
    // folder. This call fills the record that the next line needs.
    read.groups = project.members(mainGroup, project.resolve(mainGroup, folder).value_or(folder), 0, seen, byId);
    read.targets = project.targets(root, byId);
    return read;
}
