#pragma once

#include "models/ChatAttachment.h"
#include "services/chat/ChatAttachmentInferredTask.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class CancelToken;
class QMimeData;
class QObject;

// Files, folders and images attached to a chat request: the pickers, the file URLs of a
// drop or a paste, paths written as whole lines of text, and the "Attached context"
// block that goes to the model with the request. Stateless.
namespace ChatAttachmentContext {

// Lower-case extensions.
const QStringList& imageExtensions();
const QStringList& previewExtensions();
// Case-sensitive substrings of a relative path that keep an entry and its subtree out
// of a folder index.
const QStringList& skippedIndexNames();

inline constexpr int kFolderIndexMaxFiles = 150;

// The extension after the last "." of the file name, lower-cased ("" for ".profile").
QString lowercasedExtension(const QString& path);
bool isImagePath(const QString& path);

// An attachment for a file or folder that exists now: a fresh id, the cleaned file URL
// and whether it is a folder. None when nothing is there.
std::optional<ChatAttachment> makeAttachment(const QUrl& url);

// The pickers: they return at once; the panel opens on a later turn of the main loop
// and `completion` gets the chosen URLs (empty when cancelled) on the main thread,
// unless `context` is gone by then. Main thread only.
void pickImages(QObject* context, std::function<void(QList<QUrl>)> completion);
void pickFiles(QObject* context, std::function<void(QList<QUrl>)> completion);

// The local file URLs that a drop or a paste carries, in order, whether or not the
// files exist; none when it carries no file URL at all.
std::optional<QList<QUrl>> urls(const QMimeData& mime);

struct ExtractedPaths {
    QString cleanText;
    QList<QUrl> urls;
};
// Every line that is, once trimmed, the path of an existing file or folder (beginning
// "/" or "~") leaves the text and becomes a URL, in line order. A path inside a
// sentence stays text, as does a path of nothing. The root folder and the home folder
// themselves are never taken: a lone "/" or "~" is what a user types on the way to a
// longer path. The kept lines are joined with "\n" and trimmed. Reads the disk.
ExtractedPaths extractPaths(const QString& text);

// "  Top level:\n" and the first 2,000 characters of the folder's listing, then up to
// `maxFiles` files of the tree, by relative path, when there are any. Reads the disk.
QString folderIndex(const QString& path, int maxFiles = kFolderIndexMaxFiles);

// What the image shows, asked of the image analysis with a question for a coding
// assistant; "Could not analyze <file>: <answer>" when the analysis failed. Blocking:
// workers only.
QString visionSummary(const QString& path, const QString& userPrompt, const CancelToken* cancel = nullptr);

// The "Attached context" block of a request: a line and an index per folder, a line and
// a summary per image, a line and a short preview per other file, and last the inferred
// task's block. Empty for no attachments. Blocking (images are analysed one after the
// other): workers only.
QString build(const QList<ChatAttachment>& attachments, const QString& userPrompt,
              const std::optional<InferredTask>& inferred, const CancelToken* cancel = nullptr);

// What the attached screenshots ask for; none when no image is attached. Analyses every
// image once. Blocking: workers only.
std::optional<InferredTask> inferTask(const QString& prompt, const QList<ChatAttachment>& attachments,
                                      const CancelToken* cancel = nullptr);

} // namespace ChatAttachmentContext
