#include "services/chat/ChatAttachmentContext.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QFileInfo>
#include <initializer_list>

namespace ChatAttachmentContext {

namespace {

const QString kVisionInstruction = QStringLiteral(
    "You are DUZIVE's vision — read this image like a human pair of eyes.\n"
    "1) OCR every visible word (errors, URLs, version numbers, chat text, button labels, terminal logs).\n"
    "2) What app or UI is shown? (DUZIVE, Xcode, Safari, etc.)\n"
    "3) What is broken, stuck, or timed out? Quote exact error text if visible.\n"
    "4) What should a coding agent do next based on this screenshot + the user message?\n"
    "User message: ");
constexpr qsizetype kPromptCharsInVisionQuestion = 900;

bool containsAny(const QString& text, std::initializer_list<const char*> needles)
{
    for (const char* needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

QString fileName(const ChatAttachment& attachment)
{
    const QUrl& url = attachment.url;
    return PathText::lastComponent(url.isLocalFile() ? url.toLocalFile() : url.path());
}

std::optional<InferredTask::IssueType> issueFor(const QString& text, bool debuggerScreenshot)
{
    using Issue = InferredTask::IssueType;
    if (containsAny(text, {"100%", "100 %"}) || (text.contains(QLatin1String("cpu")) && text.contains(QLatin1String("spin"))))
        return Issue::cpuSpin;
    if (text.contains(QLatin1String("sigterm")))
        return Issue::sigterm;
    if (containsAny(text, {"halc", "audio overload", "coreaudio"}))
        return Issue::audioOverload;
    if (text.contains(QLatin1String("swiftui")) && containsAny(text, {"crash", "fatal", "precondition"}))
        return Issue::swiftUICrash;
    if (containsAny(text, {"error:", "compile", "build failed"}))
        return Issue::compileError;
    if (containsAny(text, {"took too long", "step paused", "timed out"}))
        return Issue::generalCodeFix;
    if (debuggerScreenshot)
        return Issue::xcodeDebug;
    return std::nullopt;
}

std::optional<QString> projectFor(const QString& text)
{
    if (containsAny(text, {"tonegenerator", "tone generator"}))
        return QStringLiteral("ToneGenerator");
    if (containsAny(text, {"vodozev", "duzive"}))
        return QStringLiteral("VirovedAruzaz");
    if (containsAny(text, {"guitar", "tuner"}))
        return QStringLiteral("GuitarTuner");
    return std::nullopt;
}

std::optional<QString> resolveProjectRoot(const std::optional<QString>& projectName, const QString& combinedVision)
{
    if (projectName) {
        if (auto found = LocalIntentRouter::findProject(*projectName))
            return found;
    }
    if (containsAny(combinedVision, {"tonegenerator", "tone generator"})) {
        const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(
            PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("ToneGenerator")));
        if (QFileInfo::exists(folder))
            return folder;
    }
    if (combinedVision.contains(QLatin1String("vodozev"))) {
        const QString source = DuziveInstallLayout::sourceRoot();
        if (!source.isEmpty() && QFileInfo::exists(source))
            return source;
    }
    return std::nullopt;
}

} // namespace

std::optional<InferredTask> inferTask(const QString& prompt, const QList<ChatAttachment>& attachments,
                                      const CancelToken* cancel)
{
    QList<ChatAttachment> images;
    for (const ChatAttachment& attachment : attachments) {
        if (!attachment.isDirectory && isImagePath(fileName(attachment)))
            images.append(attachment);
    }
    if (images.isEmpty())
        return std::nullopt;

    const QString trimmedPrompt = Text::trimmed(prompt);
    const QString userPart = trimmedPrompt.isEmpty() ? QStringLiteral("(photo only — describe and infer task from image)")
                                                     : Text::prefix(trimmedPrompt, kPromptCharsInVisionQuestion);
    InferredTask task;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const ChatAttachment& image = images.at(i);
        const QString question = kVisionInstruction + userPart
            + QStringLiteral("\nImage %1 of %2: ").arg(i + 1).arg(images.size()) + fileName(image);
        const QString path = image.url.isLocalFile() ? image.url.toLocalFile() : image.url.path();
        QString summary = visionSummary(path, question, cancel);
        if (summary.isEmpty())
            continue;
        summary.remove(QStringLiteral("  Vision analysis:\n  "));
        task.visionSummaries.append(summary);
    }

    const QString combined = task.visionSummaries.join(u'\n').toLower();
    bool debugger = containsAny(combined, {"xcode", "lldb", "debugger", "activity monitor", "instruments", "duzive",
                                           "step paused", "took too long", "timeout"});
    if (!debugger) {
        for (const ChatAttachment& attachment : attachments) {
            if (fileName(attachment).toLower().contains(QLatin1String("screenshot"))) {
                debugger = true;
                break;
            }
        }
    }
    task.isDebuggerScreenshot = debugger;
    task.issueType = issueFor(combined, debugger);
    task.projectName = projectFor(combined);
    task.suggestedRoot = resolveProjectRoot(task.projectName, combined);
    if (task.issueType) {
        task.requiresCodeFix = true;
    } else if (containsAny(combined, {"tonegenerator", "swift", "not doing anything"})) {
        task.issueType = InferredTask::IssueType::generalCodeFix;
        task.requiresCodeFix = true;
    }
    return task;
}

} // namespace ChatAttachmentContext
