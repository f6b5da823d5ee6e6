/*
 * Fills in what a model left out of a scaffold or build call and returns a new argument object;
 * the caller's own is not touched. The tool name picks one of two enrichers, and both run the same
 * routine: it first asks whether the open project root can supply the gaps, and derives name,
 * folder and type from the prompt only when that declines. Folders are normalised before they are
 * compared, so a new comparison must do the same. Beside this, one function works out where a
 * plan's scaffold step will write, and another decides whether a prompt has to end in file
 * changes.
 */
#include "services/engine/loop/AgentToolArgumentRepair.h"

#include "platform/PathText.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/ParsedUserJob.h"
#include "services/projects/AppleProjectFolder.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterPlan.h"

#include <QStringList>

namespace AgentToolArgumentRepair {

namespace {

std::optional<QString> argumentRepairText(const QJsonObject& args, const QString& key)
{
    // QJsonObject::value gives an undefined value for a missing key, so a missing key, a null and
    // a number all end as nullopt here. An empty string still comes back as text.
    const QJsonValue value = args.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool argumentRepairHasNonEmptyText(const QJsonObject& args, const QString& key)
{
    // Nothing is trimmed: a name of one space counts as given and stops the fallbacks.
    const auto text = argumentRepairText(args, key);
    return text && !text->isEmpty();
}

QString argumentRepairNormalized(const QString& path)
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
}

// The project name a prompt gives when the model left it out, from the first source
// that has one.
std::optional<QString> argumentRepairNameFromPrompt(const std::optional<QString>& projectRoot, const QString& prompt)
{
    // The order is the precedence: fan-control wording first, then a scaffold entry recognised in
    // the lower-cased prompt, then the folder of the open or named project. An empty name counts
    // as no answer, so the next source is tried.
    if (auto fan = ProjectNameSanitizer::fanControlFolderName(prompt); fan && !fan->isEmpty())
        return fan;
    if (auto entry = LocalIntentRouter::directScaffoldEntry(prompt.toLower()); entry && !entry->name.isEmpty())
        return entry->name;
    const ParsedUserJob job = ParsedUserJob::parse(prompt, projectRoot);
    using Kind = ParsedUserJob::TargetProject::Kind;
    // An open folder that only holds projects names none: its name would nest a
    // "Projects" folder inside itself.
    if ((job.targetProject.kind == Kind::currentOpen || job.targetProject.kind == Kind::path)
        && !isContainerFolder(job.targetProject.path)) {
        // For a project at /work/Notes this gives "Notes". A last component of "open project" is
        // refused like an empty one, which leaves the name unset.
        const QString component = PathText::lastComponent(job.targetProject.path);
        if (!component.isEmpty() && component != QLatin1String("open project"))
            return component;
    }
    return std::nullopt;
}

QJsonObject argumentRepairEnrich(const QJsonObject& args, const std::optional<QString>& projectRoot,
                                 const QString& prompt, bool scaffold)
{
    // When the open project supplies the arguments they go out as they are, so every step below,
    // the prompt_context entry and the container join included, applies only after it declined.
    if (auto concrete = preferConcreteProjectToolArgs(args, projectRoot, prompt))
        return *concrete;

    QJsonObject out = args;
    if (scaffold)
        out.insert(QStringLiteral("prompt_context"), prompt);
    // The name has to be settled before the path, because the container join further down reads
    // it. If no source has one, "name" stays as it came.
    if (!argumentRepairHasNonEmptyText(out, QStringLiteral("name"))) {
        if (auto name = argumentRepairNameFromPrompt(projectRoot, prompt))
            out.insert(QStringLiteral("name"), *name);
    }

    // An empty "path" names no folder: it falls back like a missing one instead of
    // turning into the working directory.
    QString base;
    if (argumentRepairHasNonEmptyText(out, QStringLiteral("path")))
        base = argumentRepairNormalized(*argumentRepairText(out, QStringLiteral("path")));
    else if (projectRoot && !projectRoot->isEmpty())
        base = argumentRepairNormalized(*projectRoot);
    else
        base = projectsFolder();

    // A container is not a project, so the tool gets a folder inside it: base /work/Projects with
    // the name "Notes" becomes /work/Projects/Notes. A base that is no container is left alone,
    // and without a name the container itself goes out as the path.
    if (isContainerFolder(base) && argumentRepairHasNonEmptyText(out, QStringLiteral("name")))
        base = PathText::join(base, *argumentRepairText(out, QStringLiteral("name")));
    // Replaces even a path the model gave, so that the tool receives one built on the normalised
    // form.
    out.insert(QStringLiteral("path"), base);

    if (!argumentRepairHasNonEmptyText(out, QStringLiteral("project_type")))
        out.insert(QStringLiteral("project_type"), LocalIntentRouter::inferScaffoldType(prompt));
    return out;
}

} // namespace

QString projectsFolder()
{
    return argumentRepairNormalized(DuziveInstallLayout::projectsRoot());
}

bool isContainerFolder(const QString& path)
{
    const QString normalized = argumentRepairNormalized(path);
    // The second test looks at the last component alone and respects case: /work/Projects passes
    // by its name wherever it lies, /work/Projects/Notes does not.
    return normalized == projectsFolder() || PathText::lastComponent(normalized) == QLatin1String("Projects");
}

std::optional<QJsonObject> preferConcreteProjectToolArgs(const QJsonObject& args,
                                                         const std::optional<QString>& projectRoot,
                                                         const QString& prompt)
{
    if (!projectRoot || projectRoot->isEmpty())
        return std::nullopt;
    const QString root = argumentRepairNormalized(*projectRoot);

    if (const auto intended = ProjectNameSanitizer::intendedProjectPath(prompt)) {
        // A prompt that points at another folder rules the open root out, unless the root still
        // matches the prompt's wording. A prompt without an intended path skips this test.
        if (argumentRepairNormalized(*intended) != root && !ProjectNameSanitizer::openProjectMatchesPrompt(root, prompt))
            return std::nullopt;
    }
    // Xcode artifacts outrank the container test: a folder named "Projects" that holds them is
    // itself a project and stays usable.
    if (!AppleProjectFolder::hasXcodeProjectArtifacts(root) && isContainerFolder(root))
        return std::nullopt;

    // Only gaps are filled. With root /work/Notes and no arguments the result is path /work/Notes,
    // name "Notes" and type "apple_app"; a path the model gave stays exactly as written.
    QJsonObject out = args;
    if (!argumentRepairHasNonEmptyText(out, QStringLiteral("path")))
        out.insert(QStringLiteral("path"), root);
    if (!argumentRepairHasNonEmptyText(out, QStringLiteral("name")))
        out.insert(QStringLiteral("name"), PathText::lastComponent(root));
    if (!argumentRepairHasNonEmptyText(out, QStringLiteral("project_type")))
        out.insert(QStringLiteral("project_type"), QStringLiteral("apple_app"));
    return out;
}

QJsonObject enrichScaffoldProjectArgs(const QJsonObject& args, const std::optional<QString>& projectRoot,
                                      const QString& prompt)
{
    return argumentRepairEnrich(args, projectRoot, prompt, true);
}

QJsonObject enrichBuildProjectArgs(const QJsonObject& args, const std::optional<QString>& projectRoot,
                                   const QString& prompt)
{
    return argumentRepairEnrich(args, projectRoot, prompt, false);
}

QJsonObject repairedToolArgs(const QString& name, const QJsonObject& args,
                             const std::optional<QString>& projectRoot, const QString& prompt)
{
    if (name == ProjectTools::scaffoldProject)
        return enrichScaffoldProjectArgs(args, projectRoot, prompt);
    if (name == ProjectTools::buildProject)
        return enrichBuildProjectArgs(args, projectRoot, prompt);
    return args;
}

std::optional<QString> scaffoldOutputPath(const LocalIntentRouter::Plan& plan, const QString& projectRoot)
{
    for (const auto& step : plan.steps) {
        if (step.name != ProjectTools::scaffoldProject)
            continue;
        // QVariant::toString would also turn a number into text, so the type is checked first.
        // Anything but a non-empty string gives way to the project root.
        const QVariant pathValue = step.args.value(QStringLiteral("path"));
        const bool hasPath = pathValue.typeId() == QMetaType::QString && !pathValue.toString().isEmpty();
        const QString base = argumentRepairNormalized(hasPath ? pathValue.toString() : projectRoot);
        const QVariant nameValue = step.args.value(QStringLiteral("name"));
        const QString rawName = nameValue.typeId() == QMetaType::QString ? nameValue.toString() : QStringLiteral("MyApp");
        const QString name = LocalIntentRouter::normalizedProjectName(rawName, QStringLiteral("MyProject"));
        // The name is joined on in either case, whether the base came from the step or from the
        // project root.
        return argumentRepairNormalized(PathText::join(base, name));
    }
    return std::nullopt;
}

bool directBuildNeedsMutation(const QString& lastUserPrompt, const QString& taskPrompt,
                              const std::optional<QString>& /*projectRoot*/)
{
    const QString lower = (lastUserPrompt.isEmpty() ? taskPrompt : lastUserPrompt).toLower();
    if (!ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower))
        return false;
    // An active frontier model settles the matter: neither the local setting nor the two
    // exclusions below are consulted.
    if (FrontierModelStore::isActive())
        return true;
    // Otherwise the local direct-build setting must be on, and a prompt that reads as fixing an
    // existing project or repairing a web browser does not demand file changes.
    return LocalOllamaStore::aiDirectBuild() && !LocalIntentRouter::looksLikeFixExistingProjectIntent(lower)
           && !LocalIntentRouter::looksLikeWebBrowserRepair(lower);
}

} // namespace AgentToolArgumentRepair
