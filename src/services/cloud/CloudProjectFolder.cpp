/*
 * Moves a project's files between a folder on disk and the lists of CloudProjectCatalog. Going up,
 * the folder is walked and the text files that pass the skip rules are collected under paths
 * relative to the root. Coming down, all paths are checked first, then the folder is cleared if
 * asked, created and filled. Both directions compare canonical paths to tell whether a link leads
 * outside.
 */
#include "services/cloud/CloudProjectFolder.h"

#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace CloudProjectFolder {

namespace {

// Compares text only, so both paths must already be canonical. The added "/" keeps "/a/proj2" from
// counting as inside "/a/proj". An empty path, which Qt returns for a target that does not exist,
// counts as outside.
bool folderHolds(const QString& canonicalFolder, const QString& canonicalPath)
{
    return !canonicalPath.isEmpty()
        && (canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + QLatin1Char('/')));
}

std::optional<QString> folderUtf8Text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Assigning to a QString makes the conversion happen here; the decoder's error flag means
    // nothing before that. Bytes that are not UTF-8 drop the file instead of sending replacement
    // characters.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

bool shouldSkipSnapshotPath(const QString& relativePath)
{
    static const QStringList skippedFolders{QStringLiteral("build"),        QStringLiteral("DerivedData"),
                                            QStringLiteral(".git"),         QStringLiteral(".build"),
                                            QStringLiteral("node_modules"), QStringLiteral("__pycache__"),
                                            QStringLiteral(".venv")};
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Whole parts are compared: "src/build/x.c" is skipped, "src/builder/x.c" is not. The last
    // part counts too, so a plain file named "build" is skipped.
    for (const QString& part : parts) {
        if (skippedFolders.contains(part))
            return true;
    }
    for (const char* suffix : {".pyc", ".o", ".a", ".app"}) {
        if (relativePath.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

std::optional<QList<CloudProjectCatalog::FileChange>> snapshot(const QString& root)
{
    const QFileInfo rootInfo(root);
    // Keeps an unreadable root apart from an empty folder, which gives an empty list.
    if (!rootInfo.isDir() || !QDir(root).isReadable())
        return std::nullopt;
    const QString canonicalRoot = rootInfo.canonicalFilePath();
    QList<CloudProjectCatalog::FileChange> changes;
    // Links are not descended into: a linked folder could loop or lead out of the root.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString full = it.next();
        const QString relative = base.relativeFilePath(full);
        // The walk still enters skipped folders; their entries are dropped here one by one, since
        // each relative path names the folder.
        if (shouldSkipSnapshotPath(relative))
            continue;
        const QFileInfo info = it.fileInfo();
        // Both tests follow links, so a link with no target and a link to a folder end here.
        if (!info.exists() || info.isDir())
            continue;
        if (info.isSymLink() && !folderHolds(canonicalRoot, info.canonicalFilePath()))
            continue;
        // A file that cannot be read as text is left out without failing the snapshot. A link that
        // passed is listed under its own path with its target's text.
        if (const std::optional<QString> text = folderUtf8Text(full))
            changes.append({relative, *text, false});
    }
    return changes;
}

std::optional<QString> pathRefusal(const QString& relativePath)
{
    const QString refused = QStringLiteral("Refused pulled path \"%1\": it leaves the project folder").arg(relativePath);
    if (relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/')) || relativePath.contains(QChar(0)))
        return refused;
    const QString clean = QDir::cleanPath(relativePath);
    // Judged after cleaning: "a/../b.txt" becomes "b.txt" and passes, "a/../../b.txt" becomes
    // "../b.txt" and is refused.
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..")
        || clean.startsWith(QLatin1String("../")) || clean.startsWith(QLatin1Char('/')))
        return refused;
    return std::nullopt;
}

std::optional<QString> writePulled(const CloudProjectCatalog::PulledProject& pulled, const QString& folder,
                                   bool replaceExisting)
{
    for (auto it = pulled.files.constBegin(); it != pulled.files.constEnd(); ++it) {
        if (const std::optional<QString> refused = pathRefusal(it.key()))
            return refused;
    }
    const QFileInfo existing(folder);
    // exists() follows links and is false for one without a target, hence the separate link test.
    if (replaceExisting && (existing.exists() || existing.isSymLink())) {
        // A link to a folder is removed as a link; removing recursively is kept for real folders,
        // so the contents of a link's target stay.
        const bool removed = existing.isDir() && !existing.isSymLink() ? QDir(folder).removeRecursively()
                                                                        : QFile::remove(folder);
        if (!removed)
            return QStringLiteral("Could not remove %1").arg(folder);
    }
    if (!QDir().mkpath(folder))
        return QStringLiteral("Could not create the folder %1").arg(folder);
    // Taken only after mkpath(), because a folder that does not exist has no canonical path.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    for (auto it = pulled.files.constBegin(); it != pulled.files.constEnd(); ++it) {
        const QString full = folder + QLatin1Char('/') + QDir::cleanPath(it.key());
        const QString parent = QFileInfo(full).path();
        // In a folder that was kept, a subfolder may be a link. The parent's canonical path
        // resolves it, so a file that would land outside stops the write here.
        if (!QDir().mkpath(parent) || !folderHolds(canonicalFolder, QFileInfo(parent).canonicalFilePath()))
            return QStringLiteral("Could not create the folder %1 inside the project").arg(parent);
        // A link at the file's place is replaced by the file, never written through.
        if (QFileInfo(full).isSymLink() && !QFile::remove(full))
            return QStringLiteral("Could not replace the link %1").arg(full);
        if (const tl::expected<void, QString> written = AtomicFileWriter::write(full, it.value().toUtf8()); !written)
            return QStringLiteral("Could not write %1: %2").arg(full, written.error());
    }
    return std::nullopt;
}

} // namespace CloudProjectFolder
