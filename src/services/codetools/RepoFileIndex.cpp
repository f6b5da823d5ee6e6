/*
 * Surveys a project folder in one walk and turns the result into a JSON record and a Markdown
 * text. build fills a Summary in steps that depend on each other: the root is normalised, the top
 * level listed, the tree walked, the signals derived from the counts and the top level, and the
 * sorted result stored last. markdown is build followed by formatMarkdown, so asking for the text
 * costs a full walk. toJson and fromJson share their key names, and a key changed in one has to
 * change in the other.
 */
#include "services/codetools/RepoFileIndex.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/JsonFile.h"
#include "platform/PathText.h"
#include "services/files/FolderWalk.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace RepoFileIndex {

namespace {

QJsonArray toArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// All or nothing: one item that is not a string rejects the whole list. An empty array is valid
// and gives an empty list, which callers can tell apart from nullopt.
std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

bool hasEntry(const QString& root, const char* name)
{
    const QFileInfo info(PathText::join(root, QLatin1String(name)));
    // exists() follows a link and is false when the target is gone, so the second test lets a
    // dangling link count as present.
    return info.exists() || info.isSymLink();
}

QString extensionKey(const QFileInfo& file)
{
    // suffix() is the part after the last dot, so "a.tar.gz" counts under "gz" and "Main.CPP"
    // under "cpp", while "Makefile" falls under "(no ext)".
    const QString suffix = file.suffix().toLower();
    return suffix.isEmpty() ? QStringLiteral("(no ext)") : suffix;
}

// The summary's file lives in the project only when agents may write there.
void cache(const Summary& summary)
{
    if (WorkspaceBoundaryGuard::isOutsideWorkspace(summary.root))
        return;
    const QString path = PathText::join(PathText::join(summary.root, QLatin1String(kFolder)), QLatin1String(kFileName));
    // The result of the write is not looked at: build returns the same summary whether or not the
    // file could be stored.
    JsonFile::write(path, QJsonDocument(summary.toJson()), JsonFile::Mode::Shared);
}

} // namespace

const QStringList& skipDirs()
{
    // Compared with the bare folder name, case-sensitively, so an entry applies at any depth of
    // the tree and not just directly under the root.
    static const QStringList names{".git",  "node_modules", "DerivedData", "build", ".build",
                                   "__pycache__", ".venv", "venv", "Pods", ".vodozev"};
    return names;
}

const QStringList& keyExtensions()
{
    // Entries must be lower case and without a dot, because they are compared with what
    // extensionKey returns. Its "(no ext)" is not listed, so a file without an extension is
    // counted but never becomes a key path.
    static const QStringList extensions{"swift", "py",   "js",  "ts", "tsx", "jsx", "html", "css", "sh", "yml",
                                        "yaml",  "json", "md", "ino", "cpp", "c",   "h",    "rs",  "go"};
    return extensions;
}

QJsonObject Summary::toJson() const
{
    QJsonObject counts;
    for (auto it = extensionCounts.cbegin(); it != extensionCounts.cend(); ++it)
        counts.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("root"), root},
        {QStringLiteral("indexedAt"), DateCodec::toReferenceSeconds(indexedAt)},
        {QStringLiteral("totalFiles"), totalFiles},
        {QStringLiteral("totalDirs"), totalDirs},
        {QStringLiteral("extensionCounts"), counts},
        {QStringLiteral("topLevel"), toArray(topLevel)},
        {QStringLiteral("keyPaths"), toArray(keyPaths)},
        {QStringLiteral("projectSignals"), toArray(projectSignals)},
        {QStringLiteral("sampleFiles"), toArray(sampleFiles)},
    };
}

// Gives a complete summary or nothing: a missing key or a value of the wrong type ends in nullopt,
// so a caller never sees a half-filled record.
std::optional<Summary> Summary::fromJson(const QJsonObject& json)
{
    Summary summary;
    const QJsonValue root = json.value(QLatin1String("root"));
    const QJsonValue indexedAt = json.value(QLatin1String("indexedAt"));
    const QJsonValue files = json.value(QLatin1String("totalFiles"));
    const QJsonValue dirs = json.value(QLatin1String("totalDirs"));
    const QJsonValue counts = json.value(QLatin1String("extensionCounts"));
    if (!root.isString() || !indexedAt.isDouble() || !files.isDouble() || !dirs.isDouble() || !counts.isObject())
        return std::nullopt;
    summary.root = root.toString();
    summary.indexedAt = DateCodec::fromReferenceSeconds(indexedAt.toDouble());
    // toInt() gives 0 for a number that is not whole, so 3.5 passes the type test above and is
    // read as 0.
    summary.totalFiles = files.toInt();
    summary.totalDirs = dirs.toInt();
    const QJsonObject countObject = counts.toObject();
    for (auto it = countObject.begin(); it != countObject.end(); ++it) {
        if (!it.value().isDouble())
            return std::nullopt;
        summary.extensionCounts.insert(it.key(), it.value().toInt());
    }
    const auto topLevel = stringList(json.value(QLatin1String("topLevel")));
    const auto keyPaths = stringList(json.value(QLatin1String("keyPaths")));
    const auto signalList = stringList(json.value(QLatin1String("projectSignals")));
    const auto sample = stringList(json.value(QLatin1String("sampleFiles")));
    if (!topLevel || !keyPaths || !signalList || !sample)
        return std::nullopt;
    summary.topLevel = *topLevel;
    summary.keyPaths = *keyPaths;
    summary.projectSignals = *signalList;
    summary.sampleFiles = *sample;
    return summary;
}

// The order of the tests is the order of the signals in the output. Two sources are mixed: the
// marker files are looked up on disk, directly under the root, while the language signals rest on
// the counts of the walk and so leave out what lies in skipped folders.
QStringList detectSignals(const QString& root, const QMap<QString, int>& extensionCounts, const QStringList& topLevel)
{
    QStringList found;
    const auto count = [&](const char* extension) { return extensionCounts.value(QLatin1String(extension), 0); };
    if (hasEntry(root, "project.yml"))
        found.append(QStringLiteral("XcodeGen (project.yml)"));
    if (hasEntry(root, "Package.swift"))
        found.append(QStringLiteral("Swift Package"));
    if (count("swift") >= 1)
        found.append(QStringLiteral("Swift (%1 files)").arg(count("swift")));
    if (count("py") >= 1)
        found.append(QStringLiteral("Python (%1 files)").arg(count("py")));
    if (count("ino") >= 1)
        found.append(QStringLiteral("Arduino sketch"));
    if (count("html") >= 1)
        found.append(QStringLiteral("HTML/web (%1 files)").arg(count("html")));
    if (hasEntry(root, "requirements.txt"))
        found.append(QStringLiteral("Python requirements.txt"));
    // Looked up on disk because build leaves dot names other than ".github" out of topLevel.
    if (hasEntry(root, ".git"))
        found.append(QStringLiteral("Git repo"));
    if (std::any_of(topLevel.cbegin(), topLevel.cend(),
                    [](const QString& name) { return name.endsWith(QLatin1String(".xcodeproj")); }))
        found.append(QStringLiteral("Xcode project"));
    // One of the two names is enough, and it has to match exactly: "app" counts, "apps" does not.
    if (topLevel.contains(QLatin1String("server")) || topLevel.contains(QLatin1String("app")))
        found.append(QStringLiteral("monorepo layout (app/server)"));
    return found;
}

Summary build(const QString& rootPath)
{
    Summary summary;
    summary.root = WorkspaceBoundaryGuard::normalizeWorkspacePath(rootPath);
    summary.indexedAt = Clock::shared().now();
    const QString& root = summary.root;
    const QFileInfo rootInfo(root);
    // QDir takes an empty path as the working directory, so an empty root has to stop here, before
    // the listing below.
    if (root.isEmpty() || !rootInfo.exists()) {
        summary.projectSignals = {QStringLiteral("missing root")};
        return summary;
    }

    const QDir::Filters visible = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    // Hidden entries are requested just so that ".github" can turn up; the test below drops the
    // other dot names again. The System filter brings in dangling links on Unix.
    for (const QString& name : QDir(root).entryList(visible | QDir::Hidden)) {
        if (!name.startsWith(u'.') || name == QLatin1String(".github"))
            summary.topLevel.append(name);
    }
    // QString's order is case-sensitive with capitals first, so "README.md" comes before "docs".
    std::sort(summary.topLevel.begin(), summary.topLevel.end());

    // Hidden entries are left out entirely; skipped folders count but are not entered.
    const qsizetype prefix = root.endsWith(u'/') ? root.size() : root.size() + 1;
    FolderWalk::Visitor visitor;
    visitor.folder = [&](const QFileInfo& folder) {
        ++summary.totalDirs;
        return !skipDirs().contains(folder.fileName());
    };
    visitor.file = [&](const QFileInfo& file) {
        ++summary.totalFiles;
        // For the root "/p/app" the prefix is 6 + 1 = 7, and "/p/app/src/a.cpp" becomes
        // "src/a.cpp". A root of "/" already ends in the separator, so its prefix is 1.
        const QString relative = file.filePath().mid(prefix);
        const QString key = extensionKey(file);
        ++summary.extensionCounts[key];
        // The limits stop the lists from growing but not the walk, since the totals and extension
        // counts must cover the whole tree.
        if (summary.keyPaths.size() < kKeyPathLimit && keyExtensions().contains(key))
            summary.keyPaths.append(relative);
        if (summary.sampleFiles.size() < kSampleLimit)
            summary.sampleFiles.append(relative);
        return true;
    };
    FolderWalk::walk(root, visitor);

    summary.projectSignals = detectSignals(root, summary.extensionCounts, summary.topLevel);
    // Sorting comes after the cut: the list holds the first 80 key files in walk order, put in
    // order, not the alphabetically first 80 of the project.
    std::sort(summary.keyPaths.begin(), summary.keyPaths.end());
    std::sort(summary.sampleFiles.begin(), summary.sampleFiles.end());
    cache(summary);
    return summary;
}

// A section without data is left out, heading included. Each block ends with an empty entry, which
// becomes the blank line between blocks and one newline at the end of the text.
QString formatMarkdown(const Summary& summary, int maxSample)
{
    const QString dot = QStringLiteral(" · ");
    QStringList lines{
        QStringLiteral("## Repo index"),
        QStringLiteral("Root: `") + summary.root + u'`',
        QStringLiteral("Indexed: ") + DateCodec::toIso8601(summary.indexedAt),
        QStringLiteral("Files: %1 · Dirs: %2").arg(summary.totalFiles).arg(summary.totalDirs),
        QString(),
    };
    if (!summary.projectSignals.isEmpty()) {
        lines.append(QStringLiteral("**Project signals:** ") + summary.projectSignals.join(dot));
        lines.append(QString());
    }
    if (!summary.topLevel.isEmpty()) {
        lines.append(QStringLiteral("**Top level:** ") + summary.topLevel.mid(0, kTopLevelShown).join(QStringLiteral(", ")));
        lines.append(QString());
    }
    if (!summary.extensionCounts.isEmpty()) {
        // The map is ordered by key and cannot be sorted by count, so its pairs are copied. They
        // arrive in name order, which the stable sort keeps among equal counts; std::sort would
        // not promise that.
        QList<QPair<QString, int>> counts;
        for (auto it = summary.extensionCounts.cbegin(); it != summary.extensionCounts.cend(); ++it)
            counts.append({it.key(), it.value()});
        // Largest first; equal counts by name, so the text is the same on every run.
        std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        lines.append(QStringLiteral("**By extension:**"));
        for (const auto& [key, count] : counts.mid(0, kExtensionsShown))
            lines.append(QStringLiteral("  • .%1: %2").arg(key).arg(count));
        lines.append(QString());
    }
    if (!summary.keyPaths.isEmpty()) {
        // With 80 key paths, a maxSample of 25 lists 25 and adds "+55 more", while 500 lists all
        // 80 and adds no such line. The number in the heading is the size of the stored list, so
        // it does not go above kKeyPathLimit for a summary from build.
        const int shown = std::clamp(maxSample, 0, int(summary.keyPaths.size()));
        lines.append(QStringLiteral("**Key source files (%1):**").arg(summary.keyPaths.size()));
        for (const QString& path : summary.keyPaths.mid(0, shown))
            lines.append(QStringLiteral("  • ") + path);
        if (shown < summary.keyPaths.size())
            lines.append(QStringLiteral("  … +%1 more").arg(summary.keyPaths.size() - shown));
        lines.append(QString());
    }
    return lines.join(u'\n');
}

// Goes through build and therefore has its side effect: asking for the text can also write the
// summary file into the project.
QString markdown(const QString& root, int maxSample)
{
    return formatMarkdown(build(root), maxSample);
}

} // namespace RepoFileIndex
