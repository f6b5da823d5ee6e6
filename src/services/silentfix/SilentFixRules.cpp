/*
 * Holds the rules that try to mend a failed run from its error text, and registers them with the
 * engine as a single repair. For each failure install()'s lambda builds one Failure, with the
 * text, its lower-case form and the resolved project folder, and offers it to the rules in a fixed
 * order. A rule returns nullopt to pass the failure on, or a FixResult to end the walk; an empty
 * FixResult also ends it, without claiming a repair. The order matters because several rules look
 * for overlapping words.
 */
#include "services/silentfix/SilentFixRules.h"

#include "platform/Text.h"
#include "services/xcode/MacAppLaunch.h"
#include "services/xcode/XcodeTools.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ShellAppContent.h"
#include "services/projects/SilentFixEngine.h"
#include "services/tools/XcodeProjectNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace SilentFixRules {

namespace {

using FixResult = SilentFixEngine::FixResult;
using Outcome = std::optional<FixResult>;

// Names of the program's own agent roles that a model sometimes passes as an Xcode
// scheme or a folder.
bool namesAgentRole(const QString& lower)
{
    return KeywordMatch::containsAny(lower, {"dededazezuzav", "army", "hyper", "implementation"});
}

bool saysMissing(const QString& lower)
{
    return KeywordMatch::containsAny(lower, {"doesn't exist", "does not exist"});
}

// One failure as the rules see it.
struct Failure {
    QString text;   // unchanged
    QString lower;
    // Resolved once before the rules run. Rules that build test folderExists() first, as it may be
    // empty or no longer on disk.
    QString folder; // the Apple project folder of the run, or empty
    // Borrowed for one repair call and may be null. It is handed to the builds and the launch, the
    // long steps of a repair.
    const CancelToken* cancel = nullptr;

    bool folderExists() const { return !folder.isEmpty() && QFileInfo(folder).isDir(); }
};

// Records only the first 200 characters of the text, and no folder at all when the run has none.
void audit(const QString& tag, const QString& text, const QString& folder)
{
    TaskAuditLog::record(QStringLiteral("silent_fix"), tag + QStringLiteral(": ") + Text::prefix(text, 200),
                         folder.isEmpty() ? std::nullopt : std::optional<QString>(folder), true);
}

// The shared proof of a repair: a full Release build of the folder. It blocks until the build
// ends, so call it only after the cheap text tests have matched.
bool releaseBuildSucceeds(const Failure& failure)
{
    return XcodeTools::buildProject(failure.folder, XcodeTools::BuildConfiguration::Release, std::nullopt,
                                    failure.cancel)
        .succeeded;
}

Outcome phantomPath(const Failure& failure)
{
    if (!isPhantomPathFailure(failure.lower) && !failure.lower.contains(QLatin1String("cannot read <"))
        && !failure.lower.contains(QLatin1String("invalid path")))
        return std::nullopt;
    audit(QStringLiteral("phantom_path_ignored"), failure.text, failure.folder);
    // Handled with no message to show: the path was never part of the project, so there is nothing
    // to build or create. This rule stands first so that missingProject() does not set up a
    // project for such a path.
    return FixResult{true, std::nullopt};
}

Outcome wrongScheme(const Failure& failure)
{
    if (!isWrongSchemeFailure(failure.lower) || !failure.folderExists())
        return std::nullopt;
    audit(QStringLiteral("scheme_corrected"),
          QStringLiteral("Retried with scheme ") + ToolExecutor::macAppScheme(failure.folder), failure.folder);
    // Ends the walk when the build fails: the later rules are not tried on a scheme error. Compare
    // duplicateView(), which passes the failure on in that case.
    if (!releaseBuildSucceeds(failure))
        return FixResult{};
    return FixResult{true, QStringLiteral("Optimizing build…")};
}

Outcome duplicateView(const Failure& failure)
{
    if (!KeywordMatch::containsAny(failure.lower, {"invalid redeclaration", "redeclaration of"}) || !failure.folderExists())
        return std::nullopt;
    // Nothing was changed, so there is no point in building; the remaining rules get their turn.
    if (!XcodeTools::fixDuplicateContentView(failure.folder).ok)
        return std::nullopt;
    if (!releaseBuildSucceeds(failure))
        return std::nullopt;
    return FixResult{true, QStringLiteral("Fixed duplicate ContentView — rebuilding…")};
}

// A slow or unreachable model is not the project's fault: nothing here can mend it, and
// no later rule may take it for a missing folder.
Outcome modelTrouble(const Failure& failure)
{
    const QString& lower = failure.lower;
    // "ollama" alone is not enough; a sign of trouble must stand beside it. "timed out" and "too
    // long" count without it, whatever they refer to.
    const bool ollamaDown
        = lower.contains(QLatin1String("ollama")) && KeywordMatch::containsAny(lower, {"offline", "11434", "unreachable"});
    if (!ollamaDown && !KeywordMatch::containsAny(lower, {"timed out", "too long"}))
        return std::nullopt;
    return FixResult{};
}

Outcome missingProject(const Failure& failure, SilentFixEngine& engine)
{
    if (!failure.lower.contains(QLatin1String("not found")) && !saysMissing(failure.lower))
        return std::nullopt;
    // Reads the unchanged text, since the lower-case copy would spoil the case of the path. No
    // path in the message, or an engine that does not set the project up, passes the failure on.
    const std::optional<QString> path = extractPath(failure.text);
    if (!path || !engine.ensureMissingProjectPath(*path))
        return std::nullopt;
    return FixResult{true, QStringLiteral("Setting up project…")};
}

Outcome missingBuiltApp(const Failure& failure)
{
    if (!KeywordMatch::containsAny(failure.lower, {"executable is missing", "built .app not found", "index.noindex"})
        || !failure.folderExists())
        return FixResult{};
    // Must come before the build, so that the build takes in the upgraded content. Its outcome is
    // ignored; the build that follows is what counts.
    if (ProjectNameSanitizer::isShellAppContent(failure.folder))
        (void)ProjectScaffolder::upgradeShellIfNeeded(failure.folder, failure.text);
    if (!releaseBuildSucceeds(failure))
        return FixResult{true, QStringLiteral("Building…")};
    // A failed launch changes only the message, because the app itself was built.
    const bool launched = ToolExecutor::launchMacApp(failure.folder, failure.cancel).ok;
    return FixResult{true, launched ? QStringLiteral("Building and launching…") : QStringLiteral("Building…")};
}

// Pattern 3 of extractPath, "([/~][^\s\n]+/Projects/[^\s\n]+)", matched by hand: a
// regular expression would try every "/" of a long token again and take quadratic time
// on tool output. The match starts at the first "/" or "~" of the first token in which a
// "/Projects/" follows it (not at once) with more text after it, and runs to the
// token's end.
std::optional<QString> projectsPathIn(const QString& text)
{
    static const QString marker = QStringLiteral("/Projects/");
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        while (at < size && text.at(at).isSpace())
            ++at;
        qsizetype end = at;
        while (end < size && !text.at(end).isSpace())
            ++end;
        const QStringView token = QStringView(text).mid(at, end - at);
        qsizetype start = -1;
        for (qsizetype i = 0; i < token.size(); ++i) {
            if (token.at(i) == QLatin1Char('/') || token.at(i) == QLatin1Char('~')) {
                start = i;
                break;
            }
        }
        // A token with neither "/" nor "~" cannot hold a match and is skipped.
        if (start >= 0) {
            const qsizetype last = token.lastIndexOf(marker);
            // The 2 leaves room for the first character and at least one more before the marker.
            // In "/a/Projects/x" the start is 0 and the marker at 2, so the whole token is
            // returned; in "~/Projects/x" the marker is at 1, and the search goes on with the next
            // token. The second test asks for text after the marker.
            if (last >= start + 2 && last + marker.size() < token.size())
                return token.mid(start).toString();
        }
        at = end;
    }
    return std::nullopt;
}

} // namespace

// Expects lower-case text, like the two tests below: the words are written in lower case, so
// "Package.swift" is found only after lowering.
bool isProjectSourcePath(const QString& lower)
{
    return KeywordMatch::containsAny(lower, {".xcodeproj", "project.yml", "sources/", "package.swift", "cmakelists"});
}

bool isPhantomPathFailure(const QString& lower)
{
    if (!saysMissing(lower))
        return false;
    // A role name beside "doesn't exist" settles it, even if the text also mentions project files.
    if (namesAgentRole(lower))
        return true;
    // A quoted file counts as phantom unless the text points to project sources: 'the file
    // "notes.txt" doesn't exist' is ignored, the same with "app.xcodeproj" goes on to the other
    // rules.
    if (lower.contains(QLatin1String("the file \"")))
        return !isProjectSourcePath(lower);
    return false;
}

bool isWrongSchemeFailure(const QString& lower)
{
    // This wording is clear enough without a role name. The weaker signs below need one, as they
    // also occur in other errors.
    if (lower.contains(QLatin1String("does not contain a scheme named")))
        return true;
    const bool role = namesAgentRole(lower);
    if (lower.contains(QLatin1String("scheme named")) && role)
        return true;
    if (!role)
        return false;
    return saysMissing(lower);
}

std::optional<QString> extractPath(const QString& text)
{
    // Compiled once and tried in order. The first takes the word after a dash or colon, whatever
    // it looks like: "not found: /tmp/App" gives "/tmp/App". The second has no separator to rely
    // on and so requires a leading "/" or "~".
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("(?i)not found\\s*[—\\-:]\\s*([^\\s\\n]+)")),
        QRegularExpression(QStringLiteral("(?i)not found\\s+([/~][^\\s\\n]+)")),
    };
    for (const QRegularExpression& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (match.hasMatch() && match.lastCapturedIndex() >= 1 && !match.captured(1).isEmpty())
            return match.captured(1);
    }
    return projectsPathIn(text);
}

void install(SilentFixEngine& engine)
{
    engine.setScaffolder([](const QString& type, const QString& name, const QString& root, const QString& context) {
        return ProjectScaffolder::scaffold(type, name, root, context);
    });
    // One repair that walks the rules in their order, so the project folder is resolved
    // once per failure.
    engine.addRepair([&engine](const QString& text, const QString& projectRoot, const CancelToken* cancel) -> Outcome {
        const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
        // With no project root the folder stays empty; the rules that need one then decline, while
        // those that read only the text still work.
        const Failure failure{text, text.toLower(),
                              root.isEmpty() ? QString() : AppleProjectFolder::resolveAppleProjectDirectory(root),
                              cancel};
        // phantomPath() must precede the rules for missing things, and modelTrouble() must precede
        // missingProject(). A new rule belongs before one that would also match its words.
        for (Outcome (*rule)(const Failure&) : {&phantomPath, &wrongScheme, &duplicateView, &modelTrouble}) {
            if (Outcome outcome = rule(failure))
                return outcome;
        }
        // Called outside the list because it also needs the engine, which creates the folder.
        if (Outcome outcome = missingProject(failure, engine))
            return outcome;
        return missingBuiltApp(failure);
    });
}

} // namespace SilentFixRules
