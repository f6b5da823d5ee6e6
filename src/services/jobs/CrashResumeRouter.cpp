/*
 * Stores the latest real request with its folder and later picks the request to hand back after a
 * crash. rememberActionable writes two settings, and resolve reads them first, then falls back to
 * chat messages, the last prompt and a stored chat. Both sides share resumeQualifies to reject
 * short or meta text, so a "continue" message neither overwrites the stored request nor gets
 * picked from a chat. Folders come from a given path, from keywords in the request or from the
 * project registry, through inferProject.
 */
#include "services/jobs/CrashResumeRouter.h"

#include "platform/PathText.h"
#include "platform/Setting.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ChatDirectory.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectRegistry.h"

#include <QFileInfo>
#include <QLatin1StringView>
#include <array>

namespace CrashResumeRouter {

namespace {

// The two values are written independently: the prompt on each qualifying request, the folder only
// when a usable one came along. The stored folder can therefore stem from an earlier request than
// the stored prompt.
const Setting<QString> resumeLastPromptSetting{"duzive.lastActionablePrompt", QString()};
const Setting<QString> resumeLastProjectSetting{"duzive.lastActionableProjectPath", QString()};

// Shorter requests are greetings or acknowledgements, never worth resuming.
constexpr qsizetype kResumeMinimumRequestLength = 12;

// Entries must stay lower case, because they are searched case-sensitively in lowered text. A hit
// anywhere marks the whole text as meta, so a phrase that could occur inside a real request would
// keep that request from being remembered.
constexpr std::array<QLatin1StringView, 19> kResumeMetaPhrases{
    QLatin1StringView("last thing"),       QLatin1StringView("were doing"),
    QLatin1StringView("was doing"),        QLatin1StringView("you crashed"),
    QLatin1StringView("app crashed"),      QLatin1StringView("duzive crashed"),
    QLatin1StringView("continue where"),   QLatin1StringView("finish what"),
    QLatin1StringView("do what you"),      QLatin1StringView("before it crashed"),
    QLatin1StringView("before the crash"), QLatin1StringView("pick up where"),
    QLatin1StringView("resume where"),     QLatin1StringView("same thing again"),
    QLatin1StringView("what you were working"), QLatin1StringView("thing i asked"),
    QLatin1StringView("thing you were"),   QLatin1StringView("keep going"),
    QLatin1StringView("where you left"),
};

// The program's own source folders are never offered as a project to resume. The
// maker's personal development folder is deliberately not listed: it names one machine
// and means nothing on anyone else's.
constexpr std::array<QLatin1StringView, 2> kResumeOwnSourceFragments{
    QLatin1StringView("virovedaruzaz"),
    QLatin1StringView("duzive-source"),
};

// Expects text that is already trimmed, since padding would count towards the length. "fix the
// bug" has 11 characters and fails; "fix the bugs" has 12 and passes.
bool resumeQualifies(const QString& trimmed)
{
    return Text::length(trimmed) >= kResumeMinimumRequestLength && !isMetaResumePrompt(trimmed);
}

bool resumeExists(const QString& path)
{
    return QFileInfo::exists(path);
}

// A folder must exist after normalising, lie inside the workspace, be neither personal nor hidden
// from the sidebar, and contain no own-source fragment.
bool isUsableProjectPath(const QString& path)
{
    const QString n = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (n.isEmpty() || !resumeExists(n))
        return false;
    if (StudioHomePath::looksLikePersonalFolderPath(n) || WorkspaceBoundaryGuard::isOutsideWorkspace(n)
        || ProjectDiscovery::shouldHideFromSidebar(n))
        return false;
    // The fragment may stand anywhere in the path and in any case, so folders nested below a
    // matching directory are refused as well.
    for (const QLatin1StringView fragment : kResumeOwnSourceFragments) {
        if (n.contains(fragment, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The normalised path when it is usable.
std::optional<QString> resumeUsableNormalized(const QString& path)
{
    // Callers get the normalised form, not the text they passed in, so what is stored or returned
    // is the same path that was checked.
    const QString n = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (n.isEmpty() || !isUsableProjectPath(n))
        return std::nullopt;
    return n;
}

// Yields a path in every case; the optional only matches the return type of inferProject. When the
// prompt gives no name, the order tried is BusinessCalculator, BusinessCal, AdvancedCalculator.
std::optional<QString> resumeCalculatorFolder(const QString& root, const QString& prompt)
{
    const QString name = ProjectNameSanitizer::calculatorFolderName(prompt).value_or(QStringLiteral("BusinessCalculator"));
    QStringList candidates{name};
    for (const QString& known : {QStringLiteral("BusinessCalculator"), QStringLiteral("BusinessCal"),
                                 QStringLiteral("AdvancedCalculator")}) {
        // The name from the prompt is already first in the list; skipping it here avoids testing
        // the same folder twice.
        if (known != name)
            candidates.append(known);
    }
    for (const QString& candidate : std::as_const(candidates)) {
        const QString folder = PathText::join(root, candidate);
        if (resumeExists(folder))
            return folder;
    }
    // The calculator the prompt names, although it does not exist yet.
    return PathText::join(root, name);
}

// Tries the hint, then keyword folders under the projects root, then registered projects. Keyword
// folders are tested for existence at most, not with isUsableProjectPath, so a caller that needs
// the full check has to run it on the result.
std::optional<QString> inferProject(const QString& prompt, const std::optional<QString>& hint)
{
    if (hint) {
        if (std::optional<QString> usable = resumeUsableNormalized(*hint))
            return usable;
    }
    const QString lower = prompt.toLower();
    const QString root = DuziveInstallLayout::projectsRoot();
    const auto existing = [&root](const char* name) -> std::optional<QString> {
        const QString folder = PathText::join(root, QString::fromLatin1(name));
        return resumeExists(folder) ? std::optional<QString>(folder) : std::nullopt;
    };

    // A keyword whose folder does not exist falls through to the later tests, so such a prompt can
    // still match a registered project.
    if (lower.contains(QLatin1StringView("moon"))) {
        if (auto folder = existing("MoonFlightSimulator"))
            return folder;
    }
    if (lower.contains(QLatin1StringView("voice recorder")) || lower.contains(QLatin1StringView("voice record"))) {
        if (auto folder = existing("VoiceRecorderPro"))
            return folder;
        if (auto folder = existing("VoiceRecorder"))
            return folder;
    }
    if (lower.contains(QLatin1StringView("web browser")) || lower.contains(QLatin1StringView("browser"))) {
        if (auto folder = existing("RovevovovareRurEvirori"))
            return folder;
    }
    // This branch ends the search: a prompt with "calculator" never reaches the registry, even if
    // no calculator folder exists yet.
    if (lower.contains(QLatin1StringView("calculator")))
        return resumeCalculatorFolder(root, prompt);

    // The first registered project whose name occurs in the prompt wins, so list order decides
    // between several matches. The empty-name test is needed because every string contains the
    // empty string, which would make a nameless project match any prompt.
    for (const ScaffoldedProject& project : ProjectRegistry::shared().projects()) {
        const QString name = project.name.toLower();
        if (!name.isEmpty() && lower.contains(name) && isUsableProjectPath(project.path))
            return project.path;
    }
    return std::nullopt;
}

// The newest user message that is a real request, trimmed.
std::optional<QString> resumeNewestRequest(const QList<ChatMessage>& messages)
{
    // Walks backwards and steps over short and meta messages, so with "add a dark theme" followed
    // by "continue where you left off" the earlier one is returned.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role != ChatMessageRole::user)
            continue;
        const QString text = Text::trimmed(it->text);
        if (resumeQualifies(text))
            return text;
    }
    return std::nullopt;
}

} // namespace

bool isMetaResumePrompt(const QString& text)
{
    const QString lower = Text::trimmed(text.toLower());
    // Empty text is not a meta prompt; resumeQualifies turns it down by its length instead.
    if (lower.isEmpty())
        return false;
    for (const QLatin1StringView phrase : kResumeMetaPhrases) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

void rememberActionable(const QString& prompt, const std::optional<QString>& projectPath)
{
    const QString t = Text::trimmed(prompt);
    if (!resumeQualifies(t))
        return;
    // Kept in the plain defaults file: a key typed into the prompt stays out of it.
    resumeLastPromptSetting.set(SecretRedactor::redact(t));
    // The prompt is already stored here, so a missing or unusable folder leaves the new prompt
    // beside the older folder.
    if (!projectPath)
        return;
    if (std::optional<QString> usable = resumeUsableNormalized(*projectPath))
        resumeLastProjectSetting.set(*usable);
}

std::optional<ResumeTask> resolve(const QList<ChatMessage>& chatMessages, const QString& lastUserPrompt,
                                  const std::optional<QString>& sessionProjectPath)
{
    // The remembered request goes back exactly as it was stored.
    const std::optional<QString> stored = resumeLastPromptSetting.stored();
    // The meta test runs again on the stored text, but the minimum length does not, because
    // redaction may have changed the length since it was checked.
    if (stored && !stored->isEmpty() && !isMetaResumePrompt(*stored)) {
        // A remembered folder takes precedence over the session's folder. If it is no longer
        // usable, the task is returned without a folder; inference runs only when no folder was
        // stored at all.
        const std::optional<QString> remembered = resumeLastProjectSetting.stored();
        const std::optional<QString> candidate = remembered ? remembered : inferProject(*stored, sessionProjectPath);
        return ResumeTask{*stored, candidate ? resumeUsableNormalized(*candidate) : std::nullopt};
    }

    // Here the inferred folder is passed on as it is, so it may be a calculator folder that does
    // not exist yet, unlike in the branch above, where an unusable path is dropped.
    if (std::optional<QString> request = resumeNewestRequest(chatMessages))
        return ResumeTask{*request, inferProject(*request, sessionProjectPath)};

    const QString last = Text::trimmed(lastUserPrompt);
    if (resumeQualifies(last))
        return ResumeTask{last, inferProject(last, sessionProjectPath)};

    const std::optional<ChatDirectory::StoredChat> chat = ChatDirectory::registered()->newestStoredChat();
    if (!chat)
        return std::nullopt;
    const std::optional<QString> request = resumeNewestRequest(chat->messages);
    if (!request)
        return std::nullopt;
    // The stored chat's own folder goes first because the request came from that chat; the
    // session's folder is only a hint for inference when the chat has no usable one.
    std::optional<QString> project;
    if (!chat->projectPath.isEmpty())
        project = resumeUsableNormalized(chat->projectPath);
    if (!project)
        project = inferProject(*request, sessionProjectPath);
    return ResumeTask{*request, project};
}

} // namespace CrashResumeRouter
