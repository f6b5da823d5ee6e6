#include "services/engine/loop/PlanFulfillment.h"

#include "services/engine/common/AgentSessionStats.h"
#include "services/engine/common/SourceFileKinds.h"
#include "services/engine/loop/AgentToolArgumentRepair.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameToolDeclarations.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/projects/ShellAppContent.h"
#include "services/tools/ToolRegistry.h"
#include "services/understanding/LocalIntentRouterPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <optional>

namespace {

using LocalPlan = LocalIntentRouter::Plan;

// The first call of that name, if any.
const LocalPlan::Step* localPlanFirstCall(const LocalPlan& plan, QLatin1StringView name)
{
    for (const LocalPlan::Step& step : plan.steps) {
        if (step.name == name)
            return &step;
    }
    return nullptr;
}

// The first call of a tool of one of `kinds` (what the called tool declares itself to
// be, as the run's counters count it), if any.
const LocalPlan::Step* localPlanFirstCallOf(const LocalPlan& plan, std::initializer_list<ToolKind> kinds)
{
    for (const LocalPlan::Step& step : plan.steps) {
        if (std::ranges::find(kinds, ToolRegistry::shared().kindOf(step.name)) != kinds.end())
            return &step;
    }
    return nullptr;
}

// The call's "path" argument when it is a text that says something.
std::optional<QString> localPlanPathArg(const LocalPlan::Step* step)
{
    if (!step)
        return std::nullopt;
    const QVariant value = step->args.value(QStringLiteral("path"));
    if (value.typeId() != QMetaType::QString || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

// A word of the task that names a file: a stem and an extension of letters and digits
// that starts with a letter, with no scheme ("http://…") in front.
std::optional<QString> fileNameWord(QStringView word)
{
    while (!word.isEmpty() && !word.back().isLetterOrNumber())
        word.chop(1);
    while (!word.isEmpty() && !word.front().isLetterOrNumber() && word.front() != QLatin1Char('.')
           && word.front() != QLatin1Char('/') && word.front() != QLatin1Char('_'))
        word = word.mid(1);
    // A stem of one letter is an abbreviation ("e.g."), not a file.
    const qsizetype dot = word.lastIndexOf(QLatin1Char('.'));
    if (dot < 2 || dot == word.size() - 1 || word.contains(QLatin1String("://")))
        return std::nullopt;
    const QStringView extension = word.mid(dot + 1);
    constexpr qsizetype kLongestExtension = 8;
    if (extension.size() > kLongestExtension || !extension.front().isLetter())
        return std::nullopt;
    for (const QChar c : extension) {
        if (!c.isLetterOrNumber())
            return std::nullopt;
    }
    return word.toString();
}

} // namespace

bool PlanFulfillment::asksForOneUncompiledFile(const QString& task)
{
    std::optional<QString> named;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= task.size(); ++i) {
        if (i < task.size() && !task.at(i).isSpace())
            continue;
        if (const std::optional<QString> file = fileNameWord(QStringView(task).mid(start, i - start))) {
            if (named && *named != *file)
                return false;
            named = file;
        }
        start = i + 1;
    }
    return named && !SourceFileKinds::isCompiledExtension(named->mid(named->lastIndexOf(QLatin1Char('.')) + 1));
}

namespace {

// Words that open a request for an answer only, and words that ask for a change.
bool opensAnAnswerRequest(QStringView word)
{
    static const QStringList verbs{"search", "find",   "grep",     "locate",    "look",      "list", "show",
                                   "explain", "describe", "summarize", "summarise", "tell",   "what", "what's",
                                   "where",  "which",  "who",      "why",       "how",       "does", "is",
                                   "are"};
    return verbs.contains(word.toString());
}

bool asksForAChange(QStringView word)
{
    static const QStringList verbs{"fix",    "change", "replace",  "rename", "add",    "write",  "create",
                                   "edit",   "update", "remove",   "delete", "implement", "refactor", "build",
                                   "make",   "generate", "modify", "insert", "append", "save",   "move",
                                   "install", "run",   "scaffold"};
    return verbs.contains(word.toString());
}

bool isFiller(QStringView word)
{
    static const QStringList fillers{"please", "pls", "can", "could", "would", "you", "hey", "just", "kindly", "now"};
    return fillers.contains(word.toString());
}

QStringView trimmedWord(QStringView word)
{
    while (!word.isEmpty() && !word.back().isLetterOrNumber() && word.back() != QLatin1Char('\''))
        word.chop(1);
    while (!word.isEmpty() && !word.front().isLetterOrNumber())
        word = word.mid(1);
    return word;
}

} // namespace

bool PlanFulfillment::asksOnlyForAnAnswer(const QString& task)
{
    const QString lower = task.toLower();
    bool opened = false;
    bool first = true;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        if (i < lower.size() && !lower.at(i).isSpace())
            continue;
        const QStringView word = trimmedWord(QStringView(lower).mid(start, i - start));
        start = i + 1;
        if (word.isEmpty())
            continue;
        if (asksForAChange(word))
            return false;
        if (first && !isFiller(word)) {
            opened = opensAnAnswerRequest(word);
            first = false;
        }
    }
    return opened;
}

PlanFulfillment PlanFulfillment::plannedBuild(const QString& task, const AgentSessionStats& stats,
                                              const std::optional<QString>& whyNotHere)
{
    if (stats.buildsSucceeded > 0 || stats.compiledSourcesChanged == 0 || asksForOneUncompiledFile(task))
        return {};
    if (stats.buildsNotRunHere > 0)
        return {true, {}, stats.notBuiltHereReason};
    if (whyNotHere)
        return {true, {}, *whyNotHere};
    return {false, QStringLiteral("planned build_project did not succeed")};
}

PlanFulfillment PlanFulfillment::localPlanFulfilled(const LocalIntentRouter::Plan& plan, const QString& projectRoot,
                                                    const AgentSessionStats& stats)
{
    if (localPlanFirstCallOf(plan, {ToolKind::fileWrite, ToolKind::fileEdit}) && stats.mutationsSucceeded <= 0)
        return {false, QStringLiteral("no successful write_file/edit_file")};
    if (localPlanFirstCallOf(plan, {ToolKind::build}) && stats.buildsSucceeded == 0) {
        // The plan's own build ran; one that cannot run on this system is not built here.
        if (stats.buildsNotRunHere == 0)
            return {false, QStringLiteral("build_project did not succeed")};
        if (!localPlanFirstCallOf(plan, {ToolKind::gameBuild}) && !plan.calls(ProjectTools::scaffoldProject))
            return {true, {}, stats.notBuiltHereReason};
    }
    const LocalPlan::Step* gameBuild = localPlanFirstCallOf(plan, {ToolKind::gameBuild});
    if (gameBuild && stats.buildsSucceeded == 0) {
        // A game build is proven by the page it leaves in its own folder. A build call
        // that names no folder proves nothing: looking in the working folder could find
        // an unrelated index.html and report a false success.
        const std::optional<QString> gamePath = localPlanPathArg(gameBuild);
        if (!gamePath)
            return {false, QStringLiteral("build_game did not succeed")};
        if (localPlanPathArg(localPlanFirstCall(plan, GameTools::scaffold3dGame))
            && QFileInfo(QDir(WorkspaceBoundaryGuard::normalizeWorkspacePath(*gamePath))
                             .filePath(QStringLiteral("index.html")))
                   .isFile())
            return {};
    }
    if (plan.calls(ProjectTools::scaffoldProject)) {
        const std::optional<QString> folder = AgentToolArgumentRepair::scaffoldOutputPath(plan, projectRoot);
        if (!folder)
            return {};
        if (ProjectNameSanitizer::isShellAppContent(*folder))
            return {false, QStringLiteral("scaffold produced placeholder shell — rich template required")};
        const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(*folder);
        if (audit.isFunctional)
            return {};
        return {false, audit.issues.join(QStringLiteral("; "))};
    }
    return {};
}
