// Ready plans for requests about a project that already exists: delete it, run it,
// check it, open it, or copy and move files.
#include "services/understanding/LocalIntentRouterProjectPlans.h"

#include "models/AppLaunchToolNames.h"
#include "models/ChatAttachment.h"
#include "models/CodeToolNames.h"
#include "models/FileToolNames.h"
#include "models/MediaToolNames.h"
#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectBuildStatus.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectTaskResolver.h"

#include <QFileInfo>

namespace LocalIntentRouter {

namespace {

// Turns a request about an existing project or file into an ordered list of tool steps. Each
// builder first tests whether the request is its own and returns nullopt if it is not, so the
// planner can try its next rule. A builder that accepts then settles which path is meant, appends
// steps in the order they have to run, and writes a short summary for display. The builders keep
// no state between calls; they look at the disk only to choose paths and to drop steps that are
// not needed. Nothing is built, opened or deleted here.
bool projectPlanHasAny(const QString& lower, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// Judges by the last suffix alone and never opens the file: "photo.HEIC" gives "heic" and passes,
// while "photo.png.zip" gives "zip" and fails. A name without a suffix fails as well.
bool isPictureFile(const QString& path)
{
    static const QStringList extensions{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                        QStringLiteral("heif"), QStringLiteral("bmp"),  QStringLiteral("tiff"),
                                        QStringLiteral("tif")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

// The resolver both recognises the request and supplies the path, so a delete step exists only
// when it has named a concrete project. The path goes into the step exactly as the resolver gave
// it.
std::optional<Plan> deleteProjectPlan(const QString& prompt, const QString& /*lower*/)
{
    const auto intent = ProjectTaskResolver::deleteIntent(prompt);
    if (!intent)
        return std::nullopt;
    logIntentRoute(QStringLiteral("deleteProject.") + intent->displayName, prompt);
    // No "user_confirmed": the tool layer's delete gate decides whether to ask.
    return Plan{{planStep(FileTools::deletePath, {{QStringLiteral("path"), intent->path}})},
                QStringLiteral("Delete project ") + intent->displayName};
}

// Works in three stages: turn away requests that belong to other rules, resolve the project path,
// then choose steps by whether a built app exists and whether Xcode was meant. An unbuilt project
// asked for with "run it" gets build, open in Xcode and run; a built one asked for without such
// words gets a single launch step.
std::optional<Plan> runItPlan(const QString& /*prompt*/, const QString& lower, const QString& corrected,
                              const QString& projectRoot)
{
    // These refusals come before the run test because the same sentence may also hold run words.
    // Without them a request to create, edit or ask about a project would be answered by merely
    // running the old one.
    if (looksLikeDirectScaffoldTask(lower))
        return std::nullopt;
    // An edit request is left to other rules unless it is also a run-only phrase, so run-only
    // wording wins over edit wording.
    if (looksLikeIncrementalEdit(lower) && !looksLikeRunOnlyPhrase(lower))
        return std::nullopt;
    if (looksLikeCreativeWritingTask(lower) || looksLikeProjectReadinessQuestion(lower)
        || looksLikeOpenInXcodeIntent(lower))
        return std::nullopt;
    const bool rerun = ProjectTaskResolver::looksLikeRerun(lower);
    if (!looksLikeRunOnlyPhrase(lower) && !rerun)
        return std::nullopt;

    const std::optional<QString> path = resolveRunProjectPath(lower, corrected, projectRoot);
    if (!path)
        return std::nullopt;
    const QString name = PathText::lastComponent(*path);
    // The path is normalised for this lookup only; the steps below carry the path as it was
    // resolved. A found app drops the build step, so the existing build is what gets started.
    const bool built = ProjectBuildStatus::findBuiltApp(WorkspaceBoundaryGuard::normalizeWorkspacePath(*path)).has_value();

    Plan plan;
    if (!built)
        plan.steps.append(planStep(ProjectTools::buildProject, {{QStringLiteral("project_type"), QStringLiteral("apple_app")},
                                                            {QStringLiteral("path"), *path}}));
    // The phrases are plain substrings of the lower-cased request. A rerun goes through Xcode
    // whatever its wording, and everything else that reaches this point launches the app directly.
    if (rerun || projectPlanHasAny(lower, {"run it", "and run", "hit run", "xcode"})) {
        // The project has to be open before the run step, so these two stay in this order, and a
        // build step, if there is one, has already been put ahead of them.
        plan.steps.append(
            planStep(ProjectTools::openXcode, {{QStringLiteral("path"), *path}, {QStringLiteral("query"), name}}));
        plan.steps.append(planStep(ProjectTools::xcodeRun, {{QStringLiteral("path"), *path}}));
        plan.summary = (built ? QStringLiteral("Run ") : QStringLiteral("Build and run ")) + name
            + QStringLiteral(" in Xcode");
    } else {
        plan.steps.append(planStep(AppLaunchTools::launchMacApp, {{QStringLiteral("path"), *path}}));
        plan.summary = (built ? QStringLiteral("Launch ") : QStringLiteral("Build and launch ")) + name;
    }
    return plan;
}

// Reads source and destination from the text with one pattern anchored at the end. "copy the file
// 'a b.txt' to Docs" gives from "a b.txt" and to "Docs". The first part matches as little as it
// can, so the earliest " to " splits the text: "move a to b to c" gives "a" and "b to c". Paths
// holding a quote character cannot match.
std::optional<Plan> fileTransferPlan(const QString& prompt, const QString& /*lower*/, const QString& action)
{
    const auto paths = firstTwoGroups(
        QStringLiteral("(?i)(?:copy|move)\\s+(?:the\\s+)?(?:file|folder)?\\s*['\"]?([^'\"]+?)['\"]?\\s+to\\s+['\"]?"
                       "([^'\"]+)['\"]?\\s*$"),
        prompt);
    if (!paths)
        return std::nullopt;
    // Only the exact word "copy" copies; any other action value becomes a move, so the caller must
    // pass one of the two.
    const bool copy = action == QLatin1String("copy");
    return Plan{{planStep(copy ? CodeTools::copyFile : CodeTools::moveFile,
                                 {{QStringLiteral("from"), paths->first}, {QStringLiteral("to"), paths->second}})},
                (copy ? QStringLiteral("Copy ") : QStringLiteral("Move ")) + paths->first + QStringLiteral(" → ")
                    + paths->second};
}

// Answers a status question with evidence rather than words: read a key source file, build the
// project, then look at the attached pictures. Requests to verify the open project's interface are
// refused here even when they read like status questions.
std::optional<Plan> projectStatusPlan(const QString& prompt, const QString& lower, const QString& projectRoot,
                                      const QList<ChatAttachment>& attachments)
{
    if (!looksLikeProjectStatusQuestion(lower) || looksLikeOpenProjectUIVerification(lower))
        return std::nullopt;
    const std::optional<QString> dir = resolveVerificationProjectDir(prompt, lower, projectRoot);
    if (!dir)
        return std::nullopt;
    const QString name = PathText::lastComponent(*dir);

    Plan plan;
    // For tone generator questions the engine file tells more than the main view. If it does not
    // exist no read step is added, and the plan starts with the build.
    if (projectPlanHasAny(lower, {"tone", "generator"})) {
        const QString engine = PathText::join(*dir, QStringLiteral("Sources/Services/ToneEngine.swift"));
        if (QFileInfo::exists(engine))
            plan.steps.append(planStep(FileTools::readFile, {{QStringLiteral("path"), engine}}));
    } else {
        plan.steps.append(planStep(FileTools::readFile, {{QStringLiteral("path"), primaryContentViewPath(*dir)}}));
    }
    plan.steps.append(planStep(ProjectTools::buildProject, {{QStringLiteral("project_type"), QStringLiteral("apple_app")},
                                                        {QStringLiteral("path"), *dir}}));
    for (const ChatAttachment& attachment : attachments) {
        // A URL without the file scheme, such as a bare "/tmp/a.png", is not a local file to Qt,
        // so its path part is used instead.
        const QString path = attachment.url.isLocalFile() ? attachment.url.toLocalFile() : attachment.url.path();
        if (attachment.isDirectory || !isPictureFile(path))
            continue;
        // The user's whole request serves as the question for each picture, so the analysis looks
        // for what was asked about.
        plan.steps.append(
            planStep(MediaTools::analyzeImage, {{QStringLiteral("path"), path}, {QStringLiteral("question"), prompt}}));
    }
    plan.summary = QStringLiteral("Verify ") + name + QStringLiteral(" build + source");
    return plan;
}

// Once the wording is recognised this builder always returns a plan. A resolved project is opened
// by path; otherwise the search words are handed to the tool, which then has to find the project
// itself.
std::optional<Plan> openInXcodePlan(const QString& prompt, const QString& lower, const QString& corrected,
                                    const QString& projectRoot)
{
    if (!looksLikeOpenInXcodeIntent(lower))
        return std::nullopt;
    const bool run = lower.contains(QLatin1String("run"));
    Plan plan;
    if (const std::optional<QString> path = resolveOpenProjectPath(lower, corrected, projectRoot)) {
        const QString name = PathText::lastComponent(*path);
        plan.steps.append(
            planStep(ProjectTools::openXcode, {{QStringLiteral("path"), *path}, {QStringLiteral("query"), name}}));
        plan.steps.append(planStep(CodeTools::openItem, {{QStringLiteral("path"), *path},
                                                        {QStringLiteral("application"), QStringLiteral("Xcode")}}));
        if (run)
            plan.steps.append(planStep(ProjectTools::xcodeRun, {{QStringLiteral("path"), *path}}));
        logIntentRoute(QStringLiteral("openInXcode.") + name, prompt);
        plan.summary = QStringLiteral("Open ") + name + (run ? QStringLiteral(" in Xcode and Run") : QStringLiteral(" in Xcode"));
        return plan;
    }

    const QString query = extractOpenProjectQuery(corrected, lower);
    // With no search words left, "recent" is sent so that the query is never empty in this step.
    plan.steps.append(planStep(
        ProjectTools::openXcode, {{QStringLiteral("query"), query.isEmpty() ? QStringLiteral("recent") : query}}));
    if (run)
        plan.steps.append(planStep(ProjectTools::xcodeRun, {{QStringLiteral("query"), query}}));
    logIntentRoute(QStringLiteral("openInXcode.query"), prompt);
    plan.summary = run ? QStringLiteral("Open project in Xcode and Run") : QStringLiteral("Open project in Xcode");
    return plan;
}

// Plans an open only for a project that is really on disk. A plain request yields one step, one
// with "xcode" two, and one with "run" three, since running needs the project open in Xcode first.
std::optional<Plan> openProjectPlan(const QString& prompt, const QString& lower, const QString& corrected)
{
    if (!openOnlyIntentKeywordsDirect(lower))
        return std::nullopt;
    const QString query = extractOpenProjectQueryFromOpenIntent(corrected, lower);
    // The lookups go from narrow to broad: the extracted name, then the whole corrected request,
    // then a comparison of top-level folder names. findProject gives nothing while discovery is
    // paused, and the last lookup has no such check, so it can still answer then.
    std::optional<QString> path = findProject(query);
    if (!path)
        path = findProject(corrected);
    if (!path)
        path = resolveKnownProjectPath(query);
    // The existence test guards against a path that is gone from disk; without it this rule would
    // win and stop the planner from trying others.
    if (!path || !QFileInfo::exists(*path))
        return std::nullopt;

    const QString name = PathText::lastComponent(*path);
    const bool run = lower.contains(QLatin1String("run"));
    const bool xcode = lower.contains(QLatin1String("xcode"));
    Plan plan;
    plan.steps.append(planStep(CodeTools::openItem, {{QStringLiteral("path"), *path}}));
    if (xcode || run) {
        plan.steps.append(
            planStep(ProjectTools::openXcode, {{QStringLiteral("path"), *path}, {QStringLiteral("query"), query}}));
        if (run)
            plan.steps.append(planStep(ProjectTools::xcodeRun, {{QStringLiteral("path"), *path}}));
    }
    logIntentRoute(QStringLiteral("openProject.") + name, prompt);
    plan.summary = QStringLiteral("Open ") + name
        + (run ? QStringLiteral(" in Xcode and Run") : xcode ? QStringLiteral(" in Xcode") : QString());
    return plan;
}

} // namespace LocalIntentRouter
