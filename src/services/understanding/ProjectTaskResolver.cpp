/*
 * Interprets messages that act on existing projects: delete, list, switch, rebuild, show errors,
 * or work on another one. The predicates test lower-cased text, while the functions that return an
 * intent take the raw prompt, pull a name out of it and keep it only if LocalIntentRouter finds a
 * project for it. debugPlan alone returns steps to run, and the format functions return Markdown
 * for the chat. Nothing is deleted, switched or run here; the caller acts on the returned values.
 */
#include "services/understanding/ProjectTaskResolver.h"

#include "models/ShellToolNames.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/ScaffoldedProject.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectChatRouter.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ProjectTaskResolver {

namespace {

constexpr qsizetype kListedProjects = 20;
constexpr qsizetype kListedRepositories = 24;
constexpr qsizetype kListedAgents = 5;

// Tried in order, with a lazy capture that ends at the first closing word. "delete the old notes
// app" skips "the", stops before " app" and captures "old notes".
const char* const kDeletePatterns[] = {
    R"((?i)(?:delete|remove|trash|uninstall|get\s+rid\s+of)\s+(?:the\s+)?(?:my\s+)?(.+?)(?:\s+project|\s+app|\s+folder|\s+game|\s*$|\s+please|\s+now|\s+,))",
    R"((?i)(?:delete|remove|trash)\s+(?:project\s+)?(?:called|named)\s+['"]?(.+?)['"]?\s*$)",
    R"((?i)get\s+rid\s+of\s+(?:the\s+)?(.+?)(?:\s+project|\s+app|\s*$|\s+please))",
};
// The second pattern takes everything after "work on". In "work on notes app builder" the first
// captures only "notes"; if no project answers to that, the second offers "notes app builder".
const char* const kSwitchPatterns[] = {
    R"((?i)(?:switch\s+to|work\s+on|focus\s+on|use)\s+(?:the\s+)?(.+?)(?:\s+project|\s+app|\s*$|\s+,))",
    R"((?i)^(?:work\s+on)\s+(.+)$)",
};
// The second pattern catches a name that does not directly follow the verb. In "fix the crash in
// calculator" the first one fails, because "crash" stands between the verb and "in", while the
// second captures "calculator".
const char* const kCrossProjectPatterns[] = {
    R"((?i)(?:fix|change|update|debug|run|build)\s+(?:the\s+)?(?:calculator|browser|app|game|recorder|project)?\s*(?:in|on)\s+(?:the\s+)?(.+?)(?:\s+project|\s+app|\s*$|\s+,))",
    R"((?i)(?:in|for|on)\s+(?:the\s+)?(?:project\s+)?(.+?)(?:\s*,|\s+bug|\s+fix|\s*$))",
    R"((?i)(?:work\s+on|switch\s+to|open|go\s+back\s+to)\s+(?:the\s+)?(.+?)(?:\s+project|\s+app|\s*$|\s+,))",
};

using LocalIntentRouter::withoutQuerySuffixes;

QString cleanQuery(const QString& query) { return withoutQuerySuffixes(query, {" project", " app", " please", " now"}); }

QString cleanDeleteQuery(const QString& query)
{
    return withoutQuerySuffixes(query, {" project", " app", " folder", " game", " please", " now"});
}

std::optional<QString> capturedQuery(const char* pattern, const QString& text)
{
    const auto captured = LocalIntentRouter::firstMatch(QString::fromUtf8(pattern), text);
    return captured ? std::optional<QString>(Text::trimmed(*captured)) : std::nullopt;
}

// A capture of one character or none after cleaning is passed over and the next pattern tried.
// None means that no pattern named anything to delete.
std::optional<QString> extractDeleteQuery(const QString& text)
{
    for (const char* pattern : kDeletePatterns) {
        if (const auto captured = capturedQuery(pattern, text)) {
            const QString query = cleanDeleteQuery(*captured);
            if (Text::length(query) > 1)
                return query;
        }
    }
    return std::nullopt;
}

bool hasDeleteVerb(const QString& lower)
{
    return KeywordMatch::containsAny(lower, {"delete", "remove", "trash", "uninstall", "get rid of", "get rid"});
}

// Decides between single and multiple deletion. deleteIntent gives up when this holds and
// parseEachBothTargets when it does not, so one prompt never yields both kinds of result.
bool mentionsEachOrBoth(const QString& lower) { return KeywordMatch::containsAny(lower, {"each", "either", "both"}); }

} // namespace

// Covers rebuilding as well as running again, which is why debugPlan adds a run step for "rebuild"
// even when the message has no separate "run".
bool looksLikeRerun(const QString& lower)
{
    return KeywordMatch::containsAny(lower,
                                     {"run again", "run it again", "try again", "rebuild", "build again", "hit run again"});
}

bool looksLikeDeleteProject(const QString& lower)
{
    if (!hasDeleteVerb(lower))
        return false;
    if (KeywordMatch::containsAny(lower, {"delete file", "remove file", "delete line", "remove line"}))
        return false;
    if (KeywordMatch::containsAny(lower, {"project", " app", "folder", "game", "browser", "pacman", "pac-man",
                                          "calculator", "recorder"}))
        return true;
    // Without any of those words, an object after the verb is enough: "delete orbitel" captures
    // "orbitel" and counts. Whether such a project exists is settled later, in deleteIntent.
    return extractDeleteQuery(lower).has_value();
}

std::optional<DeleteIntent> deleteIntent(const QString& prompt)
{
    const QString lower = prompt.toLower();
    if (mentionsEachOrBoth(lower) || !looksLikeDeleteProject(lower))
        return std::nullopt;
    auto query = extractDeleteQuery(lower);
    if (!query)
        query = extractDeleteQuery(prompt);
    if (!query)
        return std::nullopt;
    // The deletion stands only if the name leads to a known project; a caller cannot tell from the
    // empty result whether the wording or the lookup failed.
    const auto path = LocalIntentRouter::findProject(*query);
    if (!path)
        return std::nullopt;
    return DeleteIntent{*path, PathText::lastComponent(*path)};
}

// Strips the sentence down to a comma-separated list of names. "Delete both calculator and browser
// apps" loses "delete ", then "both ", then " apps", and "calculator and browser" becomes
// "calculator,browser", giving two targets. None when the wording does not fit or no name is left.
std::optional<QStringList> parseEachBothTargets(const QString& prompt)
{
    QString lower = prompt.toLower();
    if (!hasDeleteVerb(lower) || !mentionsEachOrBoth(lower))
        return std::nullopt;
    static const QRegularExpression verbs(QStringLiteral(R"((?i)(delete|remove|trash|uninstall|get rid of)\s+)"));
    static const QRegularExpression lead(QStringLiteral(R"((?i)^\s*(each|either|both)\s+)"));
    static const QRegularExpression objectWord(QStringLiteral(R"((?i)\s+(project|projects|app|apps|folder)\s*$)"));
    // The verbs must go first: the pattern for "each" or "both" is anchored to the start of the
    // text and would not match with a verb still in front. These calls change lower itself, so the
    // tests for the verb and for "both" have to run above.
    lower.remove(verbs).remove(lead).remove(objectWord);
    lower.replace(QLatin1String(" and "), QLatin1String(",")).replace(QLatin1String(" & "), QLatin1String(","));
    QStringList targets;
    for (const QString& piece : lower.split(u',', Qt::SkipEmptyParts)) {
        const QString target = Text::trimmed(piece);
        // Drops blank pieces and single letters, which are too short to name a project.
        if (Text::length(target) > 1)
            targets.append(target);
    }
    if (targets.isEmpty())
        return std::nullopt;
    return targets;
}

// Names without a known project are skipped without notice, so the result can be shorter than the
// list of targets, or empty. Two names that lead to the same folder give two entries.
QList<DeleteIntent> multiDeleteIntents(const QString& prompt)
{
    QList<DeleteIntent> intents;
    // value_or returns the list by value, so the loop keeps it alive although the optional itself
    // is gone.
    for (const QString& target : parseEachBothTargets(prompt).value_or(QStringList())) {
        if (const auto path = LocalIntentRouter::findProject(target))
            intents.append({*path, PathText::lastComponent(*path)});
    }
    return intents;
}

bool looksLikeListProjects(const QString& lower)
{
    return KeywordMatch::containsAny(
        lower, {"list all projects", "list projects", "show all projects", "show my projects", "what projects",
                "which projects", "my projects", "all projects", "list repositories", "show repositories",
                "my repositories", "all repositories", "what repos", "which repos", "show repos", "list repos"});
}

// The heading counts all projects while the rows stop at the limit. With 23 projects it says 23,
// lists 20 and ends with "… and 3 more"; with exactly 20 that last row is left out.
QString formatProjectList(const QList<ScaffoldedProject>& projects)
{
    if (projects.isEmpty())
        return QStringLiteral("No projects in registry yet. Say **build me a calculator** or refresh Projects in the sidebar.");
    QStringList lines{QStringLiteral("**Your projects** (%1):").arg(projects.size())};
    for (qsizetype i = 0; i < projects.size() && i < kListedProjects; ++i) {
        const ScaffoldedProject& project = projects.at(i);
        // Looked up on disk each time the list is made, so a registry entry whose folder has gone
        // shows as missing instead of being dropped.
        const QString mark = QFileInfo::exists(project.path) ? QStringLiteral("✓") : QStringLiteral("missing");
        // Name, path and mark are filled in by one call on purpose: a name that contains "%3" is
        // then kept as text and not taken for a placeholder.
        lines.append(QStringLiteral("%1. **%2** — `%3` [%4]").arg(i + 1).arg(project.name, project.path, mark));
    }
    if (projects.size() > kListedProjects)
        lines.append(QStringLiteral("… and %1 more").arg(projects.size() - kListedProjects));
    lines.append(QStringLiteral(
        "\nSay **switch to Calculator** or **work on RovevovovareRurEvirori** to change active project."));
    return lines.join(QLatin1Char('\n'));
}

QString formatProjectList() { return formatProjectList(ProjectRegistry::shared().visibleProjects()); }

// Two limits apply, one to repositories and one to the agents under each. A repository with seven
// sessions shows the first five and "+2 more agents". Repositories past the limit get no row of
// their own; only the total in the heading shows them.
QString formatRepositoryList(const QList<ChatDirectory::Folder>& groups)
{
    if (groups.isEmpty())
        return QStringLiteral("No repositories yet. Open a folder or say **create a new project called MyApp** — it "
                              "appears under Repositories with agents underneath.");
    QStringList lines{QStringLiteral("**Repositories** (%1) — agents listed under each folder:").arg(groups.size())};
    for (qsizetype i = 0; i < groups.size() && i < kListedRepositories; ++i) {
        const ChatDirectory::Folder& group = groups.at(i);
        if (group.sessions.isEmpty()) {
            lines.append(QStringLiteral("📁 **%1** — _No agents yet_").arg(group.displayName));
            continue;
        }
        lines.append(QStringLiteral("📁 **%1**").arg(group.displayName));
        for (qsizetype s = 0; s < group.sessions.size() && s < kListedAgents; ++s)
            lines.append(QStringLiteral("   • %1 — %2").arg(group.sessions.at(s).title, group.sessions.at(s).age));
        if (group.sessions.size() > kListedAgents)
            lines.append(QStringLiteral("   … +%1 more agents").arg(group.sessions.size() - kListedAgents));
    }
    lines.append(QStringLiteral(
        "\nSay **work on Orbitel** or **switch to Calculator** — opens that repository and resumes its agent."));
    lines.append(QStringLiteral("Say **new chat** or use **+** in Repositories for a fresh agent thread."));
    return lines.join(QLatin1Char('\n'));
}

QString formatRepositoryList() { return formatRepositoryList(ChatDirectory::registered()->repositoryGroups()); }

bool looksLikeShowErrors(const QString& lower)
{
    return KeywordMatch::containsAny(lower, {"show error", "show errors", "show the error", "show last error",
                                             "what went wrong", "why did it fail", "build failed", "last error",
                                             "show me the error", "display error"});
}

// Accepts two forms: "debug" together with build, run or xcode, or a spelling of "re-run" together
// with build, xcode or project. "rerun the tests" has no such partner word and is refused.
bool looksLikeDebugBuild(const QString& lower)
{
    if (lower.contains(QLatin1String("debug")) && KeywordMatch::containsAny(lower, {"build", "run", "xcode"}))
        return true;
    if (!KeywordMatch::containsAny(lower, {"re-run", "rerun", "re run"}))
        return false;
    return KeywordMatch::containsAny(lower, {"build", "xcode", "project"});
}

// Needs an existing project folder and wording that asks for errors, a debug build or a rerun;
// otherwise there is no plan. Each plan starts with the same build step.
std::optional<LocalIntentRouter::Plan> debugPlan(const QString& projectRoot, const QString& lower)
{
    const QString root = WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot);
    if (root.isEmpty() || !QFileInfo::exists(root))
        return std::nullopt;
    const QString name = PathText::lastComponent(root);
    using Step = LocalIntentRouter::Plan::Step;
    const Step build{QString(ProjectTools::buildProject),
                     {{QStringLiteral("project_type"), QStringLiteral("apple_app")}, {QStringLiteral("path"), root}}};
    // Asked first, so a message such as "build failed, rebuild" gets the error listing and not a
    // rebuild and run.
    if (looksLikeShowErrors(lower)) {
        // Builds once more and keeps the last 40 lines that hold an error or a warning. The scheme
        // is taken from the first .xcodeproj name in the folder, so the step depends on its cwd
        // and on a scheme named like the project. "2>&1" sends error output through the filter
        // too.
        const Step errors{
            QString(ShellTools::runTerminal),
            {{QStringLiteral("command"),
              QStringLiteral("xcodebuild -scheme $(ls *.xcodeproj 2>/dev/null | head -1 | sed 's/.xcodeproj//') "
                             "-destination 'platform=macOS' build 2>&1 | grep -E 'error:|warning:' | tail -40")},
             {QStringLiteral("cwd"), root}}};
        return LocalIntentRouter::Plan{{build, errors}, QStringLiteral("Show last build errors for ") + name};
    }
    const bool rerun = looksLikeRerun(lower);
    if (!looksLikeDebugBuild(lower) && !rerun)
        return std::nullopt;
    LocalIntentRouter::Plan plan{{build}, (rerun ? QStringLiteral("Rebuild and run ") : QStringLiteral("Debug build ")) + name};
    // "debug the xcode project" ends with the build alone, while "rebuild it" also gets a run
    // step, which must follow the build.
    if (lower.contains(QLatin1String("run")) || rerun)
        plan.steps.append(Step{QString(ProjectTools::xcodeRun), {{QStringLiteral("path"), root}}});
    return plan;
}

// ProjectChatRouter::parseCreateProject uses this to let a new project through although a filled
// folder of that name exists. A phrase added here therefore also turns that check off.
bool looksLikeForceNewScaffold(const QString& lower)
{
    if (KeywordMatch::containsAny(lower, {"another one", "another browser", "another copy", "new copy",
                                          "new project like", "create another", "make another", "build another",
                                          "like the first", "like the first one", "same as the first", "same as first",
                                          "second browser", "second copy", "fresh copy", "brand new",
                                          "from scratch again"}))
        return true;
    if (lower.contains(QLatin1String("another")) && KeywordMatch::containsAny(lower, {"browser", "like"}))
        return true;
    // Catches the three words in any order and at any distance, as in "a new browser like the old
    // one".
    return KeywordMatch::containsAll(lower, {"new", "like", "browser"});
}

// The current project is not considered, so the result may be the one already active. A capture
// that finds no project lets the next pattern try.
std::optional<SwitchIntent> switchIntent(const QString& prompt)
{
    const QString lower = prompt.toLower();
    // A request for the list is settled first, so it is never taken for a switch.
    if (looksLikeListProjects(lower))
        return std::nullopt;
    for (const char* pattern : kSwitchPatterns) {
        const auto captured = capturedQuery(pattern, prompt);
        if (!captured)
            continue;
        if (const auto path = LocalIntentRouter::findProject(cleanQuery(*captured)))
            return SwitchIntent{*path, PathText::lastComponent(*path)};
    }
    // Last resort: the table's search text directly after "work on " or "switch to ". Any word
    // between them, even "the", prevents a match here.
    for (const auto& pair : ProjectChatRouter::nicknameSearchPairs()) {
        if (!lower.contains(QStringLiteral("work on ") + pair.search) && !lower.contains(QStringLiteral("switch to ") + pair.search))
            continue;
        if (const auto path = LocalIntentRouter::findProject(pair.search))
            return SwitchIntent{*path, PathText::lastComponent(*path)};
    }
    return std::nullopt;
}

// Finds the project a task is meant for when that is not the current one. Unlike switchIntent, it
// also accepts phrases such as "in calculator", and in the end the mere mention of a name from the
// nickname table.
std::optional<CrossProjectTask> resolveCrossProject(const QString& prompt, const std::optional<QString>& currentPath)
{
    const QString current = currentPath && !currentPath->isEmpty()
                                ? WorkspaceBoundaryGuard::normalizeWorkspacePath(*currentPath)
                                : QString();
    auto elsewhere = [&current](const QString& query) -> std::optional<CrossProjectTask> {
        const auto path = LocalIntentRouter::findProject(query);
        if (!path)
            return std::nullopt;
        const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(*path);
        // The empty test also covers a missing current project: current is then empty, and an
        // empty path must not pass as a folder elsewhere. Both sides are normalised the same way,
        // so two spellings of one folder compare equal.
        if (normalised.isEmpty() || normalised == current)
            return std::nullopt;
        return CrossProjectTask{normalised, PathText::lastComponent(*path)};
    };
    for (const char* pattern : kCrossProjectPatterns) {
        if (const auto captured = capturedQuery(pattern, prompt)) {
            // A capture that leads to the current project or to none is no final answer; the
            // remaining patterns and then the nickname table are still tried.
            if (auto task = elsewhere(cleanQuery(*captured)))
                return task;
        }
    }
    const QString lower = prompt.toLower();
    for (const auto& pair : ProjectChatRouter::nicknameSearchPairs()) {
        if (!lower.contains(pair.search))
            continue;
        if (auto task = elsewhere(pair.search))
            return task;
    }
    return std::nullopt;
}

} // namespace ProjectTaskResolver
