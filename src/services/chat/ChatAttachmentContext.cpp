/*
 * Turns files, folders and images the user adds to a chat into text for the model's prompt. URLs
 * come from the file dialogs, from dropped data or from path lines in typed text; makeAttachment()
 * checks one and wraps it as an attachment. build() then writes a section per attachment: a folder
 * gets a listing and a file index, an image a description from the vision service, another file a
 * short preview where its type allows. The functions share no changing state, only fixed lists of
 * names and extensions.
 */
#include "services/chat/ChatAttachmentContext.h"

#include "platform/Dialogs.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "services/chat/GeminiVisionService.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/ListDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace ChatAttachmentContext {

namespace {

// These caps apply to one attachment at a time, so the prompt still grows with the number
// attached.
constexpr qsizetype kTopLevelChars = 2000;
constexpr qsizetype kPreviewChars = 1500;
constexpr qsizetype kPromptCharsInQuestion = 500;
constexpr qsizetype kSummaryChars = 4000;
// A folder index stops after this many entries even when it has not found its files
// yet, so that attaching a huge tree of skipped entries stays quick.
constexpr int kFolderIndexMaxVisited = 20000;

// Stands in for the user's task when nothing was typed with the image.
const QString kDefaultScreenshotQuestion = QStringLiteral(
    "Describe this screenshot for a coding assistant. OCR ALL visible text: app names, CPU %, errors (SIGTERM, "
    "HALC), Xcode, ToneGenerator, file paths.");

QString localPath(const QUrl& url)
{
    // makeAttachment() yields only file URLs, so the fallback matters just for an attachment built
    // some other way.
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

// Lists one folder's entries by name; a folder that cannot be read lists nothing.
QFileInfoList entriesOf(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

bool hasSkippedName(const QString& relative)
{
    for (const QString& name : skippedIndexNames()) {
        if (relative.contains(name))
            return true;
    }
    return false;
}

// The files of the tree below `root` by relative path, a folder's entries after the
// folder itself, at most `maxFiles` of them.
QStringList indexedFiles(const QString& root, int maxFiles)
{
    QStringList files;
    if (maxFiles <= 0)
        return files;
    int visited = 0;
    // Depth first with an explicit stack of (folder's relative path, its entries, next).
    struct Level {
        QString relative;
        QFileInfoList entries;
        qsizetype next = 0;
    };
    // The root's relative path is empty, so its entries get no leading slash. With a folder "a"
    // holding x.py beside a file b.txt, the walk gives "a/x.py", then "b.txt".
    QList<Level> stack{{QString(), entriesOf(root), 0}};
    while (!stack.isEmpty()) {
        Level& level = stack.last();
        if (level.next >= level.entries.size()) {
            stack.removeLast();
            continue;
        }
        // The entry is copied and the index moved on before anything is pushed: the append at the
        // end of the loop may move the stack's storage, after which `level` must not be used.
        const QFileInfo entry = level.entries.at(level.next++);
        // Skipped entries and folders count too, as the limit is on the work done and not on the
        // files found.
        if (++visited > kFolderIndexMaxVisited)
            break;
        const QString relative = level.relative.isEmpty() ? entry.fileName()
                                                          : level.relative + u'/' + entry.fileName();
        // A match on a folder skips it before it is pushed, so nothing below it is read.
        if (hasSkippedName(relative))
            continue;
        // Everything below a hidden top-level entry has a relative path beginning with
        // "." as well, so none of it could be listed: the subtree is not walked at all.
        if (relative.startsWith(u'.'))
            continue;
        // isDir() looks through links: a link to a folder is neither listed nor entered, while a
        // dangling link is listed like a file.
        if (!entry.isDir())
            files.append(relative);
        if (files.size() >= maxFiles)
            break;
        // Links are not followed into, so a link cycle cannot trap the walk.
        if (entry.isDir() && !entry.isSymLink())
            stack.append(Level{relative, entriesOf(entry.filePath()), 0});
    }
    return files;
}

std::optional<QString> textPreview(const QString& path, qsizetype maxChars)
{
    // Tested before reading, so a file of another type is not opened at all. A name without an
    // extension gives an empty string, which is not in the list.
    if (!previewExtensions().contains(lowercasedExtension(path)))
        return std::nullopt;
    const auto text = Utf8File::read(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
    if (!text)
        return std::nullopt;
    return QStringLiteral("  Preview:\n```\n") + Text::prefix(*text, maxChars) + QStringLiteral("\n```");
}

void pick(QObject* context, const QString& title, bool allowFolders, const QStringList& filters,
          std::function<void(QList<QUrl>)> completion)
{
    QObject* owner = context ? context : QCoreApplication::instance();
    // The dialog opens from the event loop, after pick() has returned. If the owner is destroyed
    // before then, neither the dialog nor the completion runs. Otherwise the completion is called
    // even when nothing was chosen, with an empty list.
    QTimer::singleShot(0, owner, [title, allowFolders, filters, completion = std::move(completion)] {
        QList<QUrl> chosen;
        for (const QString& path : Dialogs::openItems(title, QStringLiteral("Add"), allowFolders, filters))
            chosen.append(QUrl::fromLocalFile(path));
        if (completion)
            completion(chosen);
    });
}

} // namespace

const QStringList& imageExtensions()
{
    // Lower case and without the dot, the form lowercasedExtension() returns.
    static const QStringList list{"png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "bmp", "tiff", "tif"};
    return list;
}

const QStringList& previewExtensions()
{
    static const QStringList list{"swift", "py", "md", "txt", "json", "ino", "yml", "html", "js", "ts"};
    return list;
}

const QStringList& skippedIndexNames()
{
    static const QStringList list{".git", "node_modules", ".venv", "DerivedData", "build", ".build"};
    return list;
}

QString lowercasedExtension(const QString& path)
{
    const QString name = PathText::lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers both no dot (-1) and a name that only starts with one: ".gitignore" has no extension,
    // "a.tar.gz" has "gz". Dots in folder names do not count, as only the last component is
    // searched.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toLower();
}

bool isImagePath(const QString& path)
{
    return imageExtensions().contains(lowercasedExtension(path));
}

std::optional<ChatAttachment> makeAttachment(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return std::nullopt;
    // The id is new on each call, so adding the same file twice gives two distinct attachments.
    return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), info.isDir()};
}

void pickImages(QObject* context, std::function<void(QList<QUrl>)> completion)
{
    QStringList patterns;
    // Both cases are listed, as in "*.png *.PNG", for dialogs that match patterns by case.
    for (const QString& ext : imageExtensions())
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    const QStringList filters{QStringLiteral("Images (%1)").arg(patterns.join(u' '))};
    pick(context, QStringLiteral("Add images to the chat"), false, filters, std::move(completion));
}

void pickFiles(QObject* context, std::function<void(QList<QUrl>)> completion)
{
    pick(context, QStringLiteral("Add photos, files, or folders to the chat"), true, {}, std::move(completion));
}

std::optional<QList<QUrl>> urls(const QMimeData& mime)
{
    if (!mime.hasUrls())
        return std::nullopt;
    QList<QUrl> files;
    for (const QUrl& url : mime.urls()) {
        if (url.isLocalFile())
            files.append(url);
    }
    // Data with only web links gives none, just like data without URLs, so a caller that gets a
    // list can count on at least one file.
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

ExtractedPaths extractPaths(const QString& text)
{
    static const QString root = QStringLiteral("/");
    const QString home = WorkspaceBoundaryGuard::normalizeWorkspacePath(QStringLiteral("~"));
    ExtractedPaths result;
    QStringList kept;
    for (const QString& line : text.split(u'\n')) {
        // Only a line that is a path as a whole is taken. "Fix this" followed by an existing
        // "/tmp/a.txt" gives one URL and the text "Fix this"; a path inside a sentence stays
        // there.
        const QString trimmed = Text::trimmed(line);
        if (trimmed.startsWith(u'/') || trimmed.startsWith(u'~')) {
            const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(trimmed);
            // A lone "/" or "~" stays text rather than attaching the whole disk or home folder. So
            // does a line like "/help" when no such path exists.
            if (!path.isEmpty() && path != root && path != home && QFileInfo::exists(path)) {
                result.urls.append(QUrl::fromLocalFile(path));
                continue;
            }
        }
        kept.append(line);
    }
    result.cleanText = Text::trimmed(kept.join(u'\n'));
    return result;
}

QString folderIndex(const QString& path, int maxFiles)
{
    const QStringList files = indexedFiles(WorkspaceBoundaryGuard::normalizeWorkspacePath(path), maxFiles);
    QString index = QStringLiteral("  Top level:\n") + Text::prefix(ToolExecutor::listDirectory(path).text, kTopLevelChars);
    // The count is filled in before the names are joined on, so a file name holding "%1" is left
    // as it is.
    if (!files.isEmpty())
        index += QStringLiteral("\n  Files in tree (%1 shown):\n").arg(files.size()) + files.join(u'\n');
    return index;
}

QString visionSummary(const QString& path, const QString& userPrompt, const CancelToken* cancel)
{
    const QString question = userPrompt.isEmpty()
        ? kDefaultScreenshotQuestion
        : QStringLiteral("User task: ") + Text::prefix(userPrompt, kPromptCharsInQuestion)
            + QStringLiteral("\nOCR all visible text and describe what the screenshot shows for debugging.");
    const ToolResult reading = GeminiVisionService::analyzeImage(path, question, cancel);
    const QString& answer = reading.text;
    // A failure becomes text as well, so the model learns that the image was not read and why.
    if (!reading.ok) {
        const QString name = PathText::lastComponent(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
        return QStringLiteral("Could not analyze ") + name + QStringLiteral(": ") + answer;
    }
    QString cleaned = answer;
    cleaned.remove(QStringLiteral("✅ **Gemini Vision**"));
    cleaned.remove(GeminiVisionService::localVisionHeading());
    cleaned.replace(QStringLiteral("**Text detected:**"), QStringLiteral("Text detected:"));
    cleaned = Text::trimmed(cleaned);
    // If removing the headings leaves nothing, the answer is returned as it came instead of an
    // empty summary.
    return cleaned.isEmpty() ? answer : Text::prefix(cleaned, kSummaryChars);
}

QString build(const QList<ChatAttachment>& attachments, const QString& userPrompt,
              const std::optional<InferredTask>& inferred, const CancelToken* cancel)
{
    // Without attachments the result is empty even when there is an inferred task.
    if (attachments.isEmpty())
        return {};
    QStringList parts{QStringLiteral(
        "Attached context (user added via drag-drop or + menu — all models must use these paths with tools):")};
    for (const ChatAttachment& attachment : attachments) {
        const QString path = localPath(attachment.url);
        // Tested before the extension, so a folder named "shots.png" is indexed as a folder and
        // not sent as an image.
        if (attachment.isDirectory) {
            parts.append(QStringLiteral("• Folder: ") + path
                         + QStringLiteral(" — treat as project root; read/edit files here with read_file, edit_file, "
                                          "list_directory, search_files."));
            parts.append(folderIndex(path, kFolderIndexMaxFiles));
        } else if (isImagePath(path)) {
            parts.append(QStringLiteral("• Image: ") + path);
            // The vision call is made in this loop, so several images are analyzed one after
            // another and their waiting times add up.
            const QString summary = visionSummary(path, userPrompt, cancel);
            if (!summary.isEmpty())
                parts.append(summary);
        } else {
            parts.append(QStringLiteral("• File: ") + path + QStringLiteral(" — use read_file or open_item."));
            // Without a preview the model still has the path above and can open the file with a
            // tool.
            if (const auto preview = textPreview(path, kPreviewChars))
                parts.append(*preview);
        }
    }
    if (inferred) {
        const QString block = inferred->contextBlock();
        if (!block.isEmpty())
            parts.append(block);
    }
    return parts.join(u'\n');
}

} // namespace ChatAttachmentContext
