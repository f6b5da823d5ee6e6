// The navigator tree of an Xcode project: the targets and groups that "project.yml", or
// else the project file in the ".xcodeproj" bundle, declares, then the project's own files.
#include "services/xcode/XcodeProjectNavigator.h"

#include "platform/PathText.h"
#include "services/files/FolderListing.h"
#include "services/xcode/XcodeProjectFile.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace XcodeProjectNavigator {

namespace {

// The check in folderNode is "depth > 7" and a walk starts at 0, so a folder at depth 7 still gets
// its entries, while one at depth 8 appears as a folder with no children.
constexpr int kDeepestListedDepth = 7;

// The project folder itself has an empty relative path, so its children must not start with a
// slash: "" and "Docs" give "Docs", then "Docs" and "a.md" give "Docs/a.md".
QString childRelative(const QString& relative, const QString& name)
{
    return relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
}

// Builds one node and, for a folder, its subtree by recursion. The chain holds the folders entered
// on the way down, which is what stops a link cycle; the depth limit alone would repeat the cycle
// until it ran out.
FileTreeNode::Ptr folderNode(const QString& path, const QString& relative, int depth,
                             const std::optional<QString>& icon, const FolderListing::FolderChain& chain)
{
    const QFileInfo info(path);
    const bool isFolder = info.isDir();
    // With depth 0 or 1 the node starts expanded, so the start folder and its direct subfolders
    // are open and deeper ones are closed.
    FileTreeNode::Ptr node = FileTreeNode::make(QUrl::fromLocalFile(path), relative, isFolder, depth <= 1);
    // A given icon wins over both defaults. That is how a section such as "Docs" gets its own
    // symbol while the entries below it do not.
    node->iconName = icon ? *icon : (isFolder ? QStringLiteral("folder.fill") : iconForFile(path));
    // Files leave here before any listing. A folder beyond the limit leaves too, without children,
    // though it still shows as a folder.
    if (!isFolder || depth > kDeepestListedDepth)
        return node;

    QFileInfoList entries = FolderListing::visibleEntries(path);
    FolderListing::sortByName(entries, /*foldersFirst=*/true);
    QList<FileTreeNode::Ptr> children;
    for (const QFileInfo& entry : entries) {
        // Build output and dependency folders are dropped by name before the recursion, so their
        // contents are never walked.
        if (FolderListing::isBuildOrDependencyName(entry.fileName()))
            continue;
        const QString entryRelative = childRelative(relative, entry.fileName());
        // Only a folder extends the chain; a file passes it on unchanged. An empty result means
        // that this folder cannot be entered again on the current path.
        const std::optional<FolderListing::FolderChain> inner = entry.isDir() ? chain.enter(entry) : chain;
        if (!inner) {
            // A link back into the walk: shown as a folder, never listed.
            FileTreeNode::Ptr loop = FileTreeNode::make(QUrl::fromLocalFile(entry.filePath()), entryRelative, true,
                                                        depth + 1 <= 1);
            loop->iconName = QStringLiteral("folder.fill");
            children.append(loop);
            continue;
        }
        // The child gets no icon override, so it falls back to the folder symbol or the one for
        // its extension.
        children.append(folderNode(entry.filePath(), entryRelative, depth + 1, std::nullopt, *inner));
    }
    node->setChildren(children);
    return node;
}

// Makes a node without children, whatever it is on disk. A ".xcodeproj" bundle is therefore shown
// as a folder but its contents are not listed. The name doubles as the node's relative path, since
// it sits directly in the project folder.
FileTreeNode::Ptr topLevelNode(const QString& root, const QString& name, bool isFolder, bool expanded,
                               const QString& icon)
{
    FileTreeNode::Ptr node = FileTreeNode::make(QUrl::fromLocalFile(PathText::join(root, name)), name, isFolder, expanded);
    node->iconName = icon;
    return node;
}

// Folders before files; each group by name as a person reads it, ties in the order added.
void sortTopLevel(QList<FileTreeNode::Ptr>& nodes)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort must be stable: names that differ only in case compare equal here, and only their
    // order of insertion then decides between them.
    std::stable_sort(nodes.begin(), nodes.end(), [&](const FileTreeNode::Ptr& a, const FileTreeNode::Ptr& b) {
        if (a->isDirectory() != b->isDirectory())
            return a->isDirectory();
        return collator.compare(a->name(), b->name()) < 0;
    });
}

// Makes the grouping node for a target; the caller fills in its children. The URL is the project
// folder joined with the target's name, and no check is made that such a folder exists.
FileTreeNode::Ptr targetNode(const QString& root, const QString& name, const QString& type)
{
    // The "target:" prefix keeps a target apart from a folder with the same name: target "Docs"
    // becomes "target:Docs", while the section keeps "Docs".
    FileTreeNode::Ptr node = FileTreeNode::make(QUrl::fromLocalFile(PathText::join(root, name)),
                                                QStringLiteral("target:") + name, true, true);
    // A substring test serves both callers: "application" from project.yml and
    // "com.apple.product-type.application" from a project file both give the app symbol. Other
    // types get the box.
    node->iconName = type.contains(QLatin1String("application")) ? QStringLiteral("app.fill")
                                                                 : QStringLiteral("shippingbox.fill");
    node->isSynthetic = true;
    return node;
}

// The first ".xcodeproj" in the folder, in the order the listing gives.
std::optional<QString> firstBundle(const QString& root)
{
    // Unsorted means that, with two bundles in the folder, the file system's order decides which
    // one is used. The match on the suffix is case-sensitive.
    const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Unsorted);
    const auto bundle = std::find_if(entries.cbegin(), entries.cend(),
                                     [](const QString& entry) { return entry.endsWith(QLatin1String(".xcodeproj")); });
    return bundle != entries.cend() ? std::optional<QString>(*bundle) : std::nullopt;
}

// Ids are paths of names through the groups, not paths on disk: group "App" with member
// "Main.swift" gives "App/Main.swift", wherever the file is stored.
QString childId(const QString& parent, const QString& name)
{
    return parent.isEmpty() ? name : parent + QLatin1Char('/') + name;
}

// One member of a group of the project file. A group is a grouping node (it is no folder
// listing, even when it has a folder); a file or folder the project names that is not on
// disk is shown as missing, never as present.
FileTreeNode::Ptr projectItemNode(const XcodeProjectFile::Item& item, const QString& parentId, int depth)
{
    const QString id = childId(parentId, item.name);
    // Groups are handled before the existence test below, so a group that has no folder on disk is
    // not reported as missing.
    if (item.kind == XcodeProjectFile::Item::Kind::group) {
        // The name is passed separately from the id. Only groups at depth 0 start expanded.
        FileTreeNode::Ptr node = FileTreeNode::makeNamed(QUrl::fromLocalFile(item.path), id, true, depth == 0, item.name);
        node->isSynthetic = true;
        node->iconName = QStringLiteral("folder.fill");
        QList<FileTreeNode::Ptr> children;
        for (const XcodeProjectFile::Item& member : item.children)
            children.append(projectItemNode(member, id, depth + 1));
        node->setChildren(children);
        return node;
    }
    const QFileInfo info(item.path);
    if (!info.exists()) {
        FileTreeNode::Ptr node = FileTreeNode::makeNamed(QUrl::fromLocalFile(item.path), id, false, false, item.name);
        node->isMissing = true;
        node->iconName = QStringLiteral("exclamationmark.triangle.fill");
        return node;
    }
    // The folder begins a new walk at depth 0, so the listing limit counts from here and not from
    // the groups above it.
    if (item.kind == XcodeProjectFile::Item::Kind::folder)
        return buildFolderNode(item.path, id, 0, std::nullopt);
    // A file, or a bundle the project names as one (an asset catalogue): shown, not opened.
    FileTreeNode::Ptr node = FileTreeNode::makeNamed(QUrl::fromLocalFile(item.path), id, info.isDir(), false, item.name);
    // A directory that the project names as a file keeps the folder symbol but gets no children.
    node->iconName = info.isDir() ? QStringLiteral("folder.fill") : iconForFile(item.path);
    return node;
}

// The navigator of a project that only its project file describes: its targets with the
// files they build, its groups as the project file orders them, and the bundle.
FileTreeNode::Ptr projectFileTree(const QString& root, const QString& bundle, const XcodeProjectFile& project)
{
    FileTreeNode::Ptr rootNode = FileTreeNode::make(QUrl::fromLocalFile(root), QString(), true, true);
    rootNode->iconName = QStringLiteral("folder.fill");
    QList<FileTreeNode::Ptr> topLevel;
    for (const XcodeProjectFile::Target& target : project.targets) {
        FileTreeNode::Ptr node = targetNode(root, target.name, target.productType);
        QList<FileTreeNode::Ptr> sources;
        // Depth 1 makes groups inside a target start closed, unlike the project's own groups,
        // which begin at depth 0.
        for (const XcodeProjectFile::Item& source : target.sources)
            sources.append(projectItemNode(source, target.name, 1));
        node->setChildren(sources);
        topLevel.append(node);
    }
    // This list is not passed to sortTopLevel, so targets come first, then the groups in their
    // declared order, then the bundle.
    for (const XcodeProjectFile::Item& item : project.groups)
        topLevel.append(projectItemNode(item, QString(), 0));
    topLevel.append(topLevelNode(root, bundle, true, false, QStringLiteral("hammer.fill")));
    rootNode->setChildren(topLevel);
    return rootNode;
}

} // namespace

// Starts a fresh chain at the given path, so a link below it that leads back to it is recognised.
// The caller's depth counts towards both the initial expansion and the listing limit.
FileTreeNode::Ptr buildFolderNode(const QString& path, const QString& relative, int depth,
                                  const std::optional<QString>& icon)
{
    return folderNode(path, relative, depth, icon, FolderListing::FolderChain::start(path));
}

// Returns null only when a bundle is found but cannot be read. If the caller passed a problem
// pointer, it then receives the bundle's name and the reason, as in "App.xcodeproj: reason"; on
// other paths it is left untouched.
FileTreeNode::Ptr buildTree(const QString& root, QString* problem)
{
    // "project.yml" generates the project file: it says what the project is. Without it,
    // the project file does.
    if (!QFileInfo::exists(PathText::join(root, QStringLiteral("project.yml")))) {
        if (const std::optional<QString> bundle = firstBundle(root)) {
            const std::variant<XcodeProjectFile, QString> read = XcodeProjectFile::read(PathText::join(root, *bundle));
            if (const QString* why = std::get_if<QString>(&read)) {
                if (problem)
                    *problem = *bundle + QStringLiteral(": ") + *why;
                return nullptr;
            }
            return projectFileTree(root, *bundle, std::get<XcodeProjectFile>(read));
        }
    }
    // Reached when project.yml exists, and also when there is neither a project.yml nor a bundle;
    // the tree is then built from whatever is on disk.
    const QList<TargetInfo> targets = parseTargets(root);
    FileTreeNode::Ptr rootNode = FileTreeNode::make(QUrl::fromLocalFile(root), QString(), true, true);
    rootNode->iconName = QStringLiteral("folder.fill");

    QList<FileTreeNode::Ptr> topLevel;
    for (const TargetInfo& target : targets) {
        FileTreeNode::Ptr node = targetNode(root, target.name, target.type);
        QList<FileTreeNode::Ptr> sources;
        for (const QString& source : target.sourcePaths) {
            // Source paths are relative to the project folder, not to the target.
            const QString path = QDir::cleanPath(PathText::join(root, source));
            // Declared sources that do not exist are left out here, whereas projectItemNode shows
            // them as missing. The node's id keeps the source as written, after the target's name;
            // only the path on disk is cleaned.
            if (QFileInfo::exists(path))
                sources.append(buildFolderNode(path, target.name + QLatin1Char('/') + source, 0, std::nullopt));
        }
        node->setChildren(sources);
        topLevel.append(node);
    }
    // These two folders get a symbol of their own and are listed only if they exist.
    const struct {
        const char* name;
        const char* icon;
    } sections[] = {{"Docs", "book.closed.fill"}, {"Windows", "desktopcomputer"}};
    for (const auto& section : sections) {
        const QString path = PathText::join(root, QLatin1String(section.name));
        if (QFileInfo::exists(path))
            topLevel.append(buildFolderNode(path, QLatin1String(section.name), 0, QLatin1String(section.icon)));
    }

    if (const std::optional<QString> bundle = firstBundle(root))
        topLevel.append(topLevelNode(root, *bundle, true, false, QStringLiteral("hammer.fill")));

    for (const char* file : {"project.yml", "README.md", "build.sh", "Package.swift"}) {
        const QString name = QLatin1String(file);
        if (QFileInfo::exists(PathText::join(root, name))) {
            const QString icon = name.endsWith(QLatin1String(".yml")) ? QStringLiteral("gearshape.fill")
                                                                      : QStringLiteral("doc.text");
            topLevel.append(topLevelNode(root, name, false, false, icon));
        }
    }
    // Targets, sections and the bundle all count as directories, so they are sorted together by
    // name ahead of the files. The order of the appends above matters only for equal names.
    sortTopLevel(topLevel);
    rootNode->setChildren(topLevel);
    return rootNode;
}

// Only the last suffix counts, in lower case: "Photo.PNG" gives "photo", while "a.tar.gz" is
// looked up as "gz" and gets the plain document symbol, as does a name without a suffix.
QString iconForFile(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    static const QList<std::pair<QStringList, const char*>> icons{
        {{QStringLiteral("swift")}, "swift"},
        {{QStringLiteral("pdf")}, "doc.richtext.fill"},
        {{QStringLiteral("md")}, "doc.richtext"},
        {{QStringLiteral("yml"), QStringLiteral("yaml")}, "gearshape"},
        {{QStringLiteral("json")}, "curlybraces"},
        {{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp")}, "photo"},
        {{QStringLiteral("sh")}, "terminal"},
    };
    for (const auto& [extensions, icon] : icons) {
        if (extensions.contains(extension))
            return QLatin1String(icon);
    }
    return QStringLiteral("doc.text");
}

} // namespace XcodeProjectNavigator
