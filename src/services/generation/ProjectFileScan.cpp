/*
 * Provides the file-system side of the project reports, with the callers' rules passed in as
 * functions. The walk recurses through a small helper that carries the shared state, above all the
 * set of folders already seen. The tree recurses by itself and is bounded by depth instead. The
 * text helpers work apart from both.
 */
#include "services/generation/ProjectFileScan.h"

#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace ProjectFileScan {

namespace {

constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// State of one walk. The two callables are held by reference, so an instance must not outlive the
// walk() call that made it.
struct Walk {
    QString prefix; // root + "/"
    const std::function<bool(const QString&)>& skipsFolder;
    const std::function<void(const QString&, const QString&)>& onFile;
    QSet<QString> walked; // real paths of the folders already walked

    void folder(const QString& folder)
    {
        const QStringList names = QDir(folder).entryList(kEverything, QDir::Unsorted);
        for (const QString& name : names) {
            if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".env.example"))
                continue;
            const QString full = PathText::join(folder, name);
            const QFileInfo info(full);
            if (!info.exists())
                continue;
            if (info.isDir()) {
                // Tested on the entry's name before the real path is recorded, so a skipped folder
                // does not block the same folder reached through a link with another name.
                if (skipsFolder(name))
                    continue;
                const QString real = info.canonicalFilePath();
                if (real.isEmpty() || walked.contains(real))
                    continue;
                // Recorded before descending; otherwise a link inside the folder that points back
                // to it would recurse without end.
                walked.insert(real);
                this->folder(full);
                continue;
            }
            onFile(full.startsWith(prefix) ? full.mid(prefix.size()) : name, name);
        }
    }
};

} // namespace

void walk(const QString& root, const std::function<bool(const QString& folderName)>& skipsFolder,
          const std::function<void(const QString& relative, const QString& name)>& onFile)
{
    Walk walk{root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'), skipsFolder, onFile, {}};
    // The root counts as walked from the start, so a link to it from below is not followed.
    const QString real = QFileInfo(root).canonicalFilePath();
    if (!real.isEmpty())
        walk.walked.insert(real);
    walk.folder(root);
}

// `depth` sets both indent and limit: started at 0 with `maxDepth` 4, it lists levels 0 to 3,
// indented by 0 to 6 spaces. No real paths are tracked, so the depth limit is what ends a loop of
// links.
QString tree(const QString& folder, int depth, int maxDepth, const TreeRules& rules)
{
    if (depth >= maxDepth)
        return QString();
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return QString();
    QStringList names = dir.entryList(kEverything, QDir::Unsorted);
    // Plain string order compares code units, so "Zebra" comes before "apple".
    std::sort(names.begin(), names.end());
    QStringList elements;
    const QString indent(depth * 2, QLatin1Char(' '));
    for (const QString& name : names) {
        if (rules.skipsEntry(name))
            continue;
        const QString full = PathText::join(folder, name);
        const bool isFolder = QFileInfo(full).isDir();
        elements.append(indent + (isFolder ? QStringLiteral("📁 ") : QStringLiteral("📄 ")) + name);
        if (isFolder && rules.opensFolder(name))
            elements.append(tree(full, depth + 1, maxDepth, rules));
    }
    return elements.join(QLatin1Char('\n'));
}

// "archive.tar.gz" gives "gz" and ".env.example" gives "example"; a name ending in a dot gives an
// empty text, just like "Makefile".
QString extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// An empty file gives an empty text, which differs from nothing: the caller can tell it from a
// file it could not read.
std::optional<QString> readHead(const QString& path, qint64 maxBytes)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(maxBytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // A sequence cut by the limit waits in the decoder and is dropped here; only bytes
    // that can never be UTF-8 make the file unreadable.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// `count` must be at least 1. For "a\nb\nc" and 2, the feeds at 1 and 3 leave `end` at 4, and
// left(3) returns "a\nb" without the closing feed. A text with fewer feeds than `count` comes back
// whole.
QString firstLines(const QString& text, int count)
{
    qsizetype end = 0;
    for (int line = 0; line < count; ++line) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), end);
        if (feed < 0)
            return text;
        end = feed + 1;
    }
    return text.left(end - 1);
}

} // namespace ProjectFileScan
