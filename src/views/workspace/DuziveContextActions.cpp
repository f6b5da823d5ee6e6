/*
 * Carries out the file operations behind the context menus, bringing each path it is given into
 * normalised form before the disk is touched. Copy and paste meet only through the system
 * clipboard: copyFile puts one file URL there, and pasteFile reads the first URL back, whichever
 * program left it. Paste and duplicate share the same copy primitive, but paste replaces an item
 * whose name is taken, while duplicate searches for a free name. Nothing is remembered between
 * calls.
 */
#include "views/workspace/DuziveContextActions.h"

#include "platform/Dialogs.h"
#include "platform/PathText.h"
#include "services/files/FileOperations.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kPasteFailed = QStringLiteral("\u274C Paste failed: ");

// Null when the process runs without a GUI application object, for which
// QGuiApplication::clipboard() must not be asked. Callers test the result before use.
QClipboard* contextClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

namespace DuziveContextActions {

void copyFile(const QString& path)
{
    QClipboard* clipboard = contextClipboard();
    if (!clipboard)
        return;
    const QUrl url = QUrl::fromLocalFile(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
    // Has no parent and is not deleted here: setMimeData below hands it over to the clipboard.
    auto* data = new QMimeData;
    data->setUrls({url});
    // File managers of the desktop read their own form.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    clipboard->clear();
    clipboard->setMimeData(data);
}

QString pasteFile(const QString& folder)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(folder);
    QClipboard* clipboard = contextClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // A missing clipboard, one without data and one without URLs all become an empty list, so a
    // single test covers the three.
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.isEmpty())
        return QStringLiteral("Nothing to paste");
    const QUrl url = urls.constFirst();
    // cleanPath drops a trailing slash, so a folder given as "/w/docs/" becomes "/w/docs" before
    // its last component is taken as the name.
    const QString source = QDir::cleanPath(url.toLocalFile());
    const QString name = PathText::lastComponent(source);
    // A web address has no local path and is turned away here, before any disk access.
    if (!url.isLocalFile() || name.isEmpty())
        return kPasteFailed + QStringLiteral("Only files can be pasted.");
    if (!FileOperations::itemExists(source))
        return kPasteFailed + QStringLiteral("The file \u201C%1\u201D doesn\u2019t exist.").arg(name);

    const QString destination = PathText::join(target, name);
    // canonicalFilePath resolves symbolic links and returns an empty string for an item that does
    // not exist, such as a link whose target is gone. The comparisons below therefore test for an
    // empty result first; two empty strings would otherwise pass for the same item.
    const QString realSource = QFileInfo(source).canonicalFilePath();
    const QString realTarget = QFileInfo(target).canonicalFilePath();
    // The item pasted where it already is: it is its own copy.
    if (!realSource.isEmpty() && QFileInfo(destination).canonicalFilePath() == realSource)
        return QStringLiteral("\u2705 Pasted ") + name;
    // A folder copied into its own subtree would keep finding its own copy. With source /w/a, the
    // targets /w/a (equal) and /w/a/b (beneath it) are both refused, while /w was already answered
    // above as a paste in place. Resolved paths are compared so that a link into the folder is
    // caught too.
    if (QFileInfo(source).isDir() && !realTarget.isEmpty()
        && (realTarget == realSource || PathText::liesUnder(realTarget, realSource)))
        return kPasteFailed + QStringLiteral("\u201C%1\u201D can\u2019t be pasted into itself.").arg(name);

    // The copy is made beside the destination first; an existing item is replaced only
    // once the copy is whole, and put back when the swap fails.
    const QString incoming = FileOperations::stagingPathBeside(destination, "paste");
    // and_then runs the replacement only after a successful copy, so a failed copy leaves the
    // destination untouched. An error from either step ends up in `pasted`.
    const tl::expected<void, QString> pasted = FileOperations::copyItemTo(source, incoming).and_then(
        [&] { return FileOperations::replaceItem(incoming, destination); });
    // The staged copy may be partly written or still whole, depending on which step failed. The
    // result of removing it is ignored, so that the first error is the one reported.
    if (!pasted) {
        (void)FileOperations::removeItemAt(incoming);
        QString error = pasted.error();
        if (error.isEmpty())
            error = QStringLiteral("\u201C%1\u201D couldn\u2019t be copied.").arg(name);
        return kPasteFailed + error;
    }
    return QStringLiteral("\u2705 Pasted ") + name;
}

QString renameItem(const QString& path, const QString& newName)
{
    const QString source = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    // Only a plain name is accepted: a slash would move the item to another folder, and "." or
    // ".." stand for folders rather than a new name.
    if (newName.isEmpty() || newName.contains(u'/') || newName == QLatin1String(".") || newName == QLatin1String(".."))
        return source;
    const QString destination = PathText::join(QFileInfo(source).path(), newName);
    // rename(2) would silently replace a file of that name.
    if (destination == source || FileOperations::itemExists(destination) || !FileOperations::itemExists(source))
        return source;
    // Callers detect success by comparing the result with the normalised source, so each failure
    // must return exactly `source`.
    return QDir().rename(source, destination) ? destination : source;
}

QString duplicateName(const QString& name, int attempt)
{
    // The extension follows the last dot, unless that dot starts the name (".env").
    const qsizetype dot = name.lastIndexOf(u'.');
    // The first test also covers a name without a dot, where lastIndexOf returns -1. The second
    // leaves a trailing dot in the base, so "draft." gives "draft. copy".
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    QString candidate = base + QStringLiteral(" copy");
    if (attempt > 1)
        candidate += u' ' + QString::number(attempt);
    return hasExtension ? candidate + name.mid(dot) : candidate;
}

std::optional<QString> duplicateItem(const QString& path)
{
    const QString source = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    const QString folder = QFileInfo(source).path();
    const QString name = PathText::lastComponent(source);
    QString candidate;
    // Stops at the first free name: with "a copy.txt" already present, attempt 2 settles on "a
    // copy 2.txt".
    for (int attempt = 1;; ++attempt) {
        candidate = PathText::join(folder, duplicateName(name, attempt));
        if (!FileOperations::itemExists(candidate))
            break;
    }
    if (!FileOperations::itemExists(source) || !FileOperations::copyItemTo(source, candidate))
        return std::nullopt;
    return candidate;
}

bool deleteItem(const QString& path)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    // The existence test comes first, so an item that is already gone yields false without a
    // removal being tried.
    return FileOperations::itemExists(target) && FileOperations::removeItemAt(target).has_value();
}

void promptRename(const QString& current, const std::function<void(std::optional<QString>)>& completion)
{
    const std::optional<QString> name = Dialogs::promptRename(current);
    // The completion also runs when no name was given, with an empty optional, and it finishes
    // before this function returns.
    if (completion)
        completion(name);
}

void showErrorAlert(const QString& title, const QString& detail)
{
    Dialogs::alert(title, detail);
}

void copyImageToPasteboard(const QString& path)
{
    QClipboard* clipboard = contextClipboard();
    if (!clipboard)
        return;
    QImageReader reader(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
    const QImage image = reader.read();
    // The image is decoded before the clipboard is cleared, so an unreadable file leaves the
    // earlier clipboard content in place.
    if (image.isNull())
        return;
    clipboard->clear();
    clipboard->setImage(image);
}

} // namespace DuziveContextActions
