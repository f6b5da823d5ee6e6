/*
 * Gets a mission's blueprint from an architect model and renders it as text for its readers.
 * generate picks the architect, sends it the request with a cut of the discovery and reads the
 * reply with parseBlueprintJSON; a fallback built beforehand covers a missing or unreadable reply.
 * The other public functions turn a blueprint or one of its jobs into a summary, approval options
 * or a job's context, and only read their arguments. The builders of a blueprint call
 * summaryMarkdown themselves, as their last step.
 */
#include "services/jobs/BlueprintPlanner.h"

#include "models/RecordJson.h"
#include "platform/Text.h"

#include <QStringList>
#include <QUuid>

namespace {

// How much of the discovery the architect is shown.
constexpr qsizetype kDiscoverySentChars = 4000;
// How much of the discovery notes the summary shows.
constexpr qsizetype kSummaryDiscoveryChars = 2000;
// The listings stop at these counts, while the totals printed with them count every job.
constexpr qsizetype kSummaryJobsListed = 20;
constexpr qsizetype kFullManifestJobsListed = 8;
constexpr qsizetype kFirstJobPromptChars = 200;
// The mission id's first group names the mission in a job's context.
constexpr qsizetype kMissionIDShownChars = 8;

// Must stay lower-case, since it is searched for in lower-cased profile names.
const QString kArchitectName = QStringLiteral("fable");

// The keys must match those parseBlueprintJSON looks up, in spelling and case, including the mix
// of "agentRoles" and "depends_on". The limit of 20 jobs equals the number it keeps.
const QString kArchitectSystemPrompt = QStringLiteral(
    "You are a senior software architect. Output a structured mission blueprint as JSON only (no markdown fences).\n"
    "Schema:\n"
    "{\n"
    "  \"intake\": \"user goal summary\",\n"
    "  \"architecture\": \"high-level design\",\n"
    "  \"wbs\": \"work breakdown bullets as one string\",\n"
    "  \"agentRoles\": \"who does what\",\n"
    "  \"tracking\": \"how progress is tracked\",\n"
    "  \"verifyGates\": \"acceptance gates\",\n"
    "  \"jobs\": [\n"
    "    {\n"
    "      \"id\": \"job-1\",\n"
    "      \"title\": \"short title\",\n"
    "      \"phase\": \"discovery|design|implement|test|review|deploy\",\n"
    "      \"depends_on\": [],\n"
    "      \"parallel_group\": null or \"group-a\",\n"
    "      \"owner_role\": \"explore|architect|implement|test|review|deploy\",\n"
    "      \"acceptance_tests\": [\"xcodebuild\", \"pytest\"],\n"
    "      \"rollback_note\": \"optional\",\n"
    "      \"hyper_eligible\": false,\n"
    "      \"prompt\": \"worker task text\"\n"
    "    }\n"
    "  ]\n"
    "}\n"
    "Max 20 jobs. First job should be explore/discover if codebase unknown. Last jobs should verify/build.");

// Each call makes a new id, so the same choice has another id when the options are built again;
// its index stays the same.
PlanOption blueprintPlanOption(int index, const QString& title, const QString& body)
{
    return PlanOption{QUuid::createUuid(), index, title, body};
}

} // namespace

namespace BlueprintPlanner {

// Both tests are made on one profile before the next, so an earlier profile that matches by model
// id wins over a later one that matches by name.
ModelProfile architectProfile(const std::optional<ArchitectRegistry>& registry)
{
    if (registry) {
        for (const ModelProfile& profile : registry->profiles) {
            // The name is matched in any case, the model id only as stored.
            if (profile.name.toLower().contains(kArchitectName) || profile.modelID.contains(kArchitectName))
                return profile;
        }
    }
    return ModelProfile::fable5();
}

// The strings and the registry are taken by value so that they live in the coroutine's frame
// across each wait; a reference could outlive the caller's object.
QCoro::Task<MissionBlueprint> generate(QObject* context, QString prompt, QString discovery, ModelProfile /*profile*/,
                                       std::optional<ArchitectRegistry> registry, std::chrono::milliseconds limit)
{
    const ModelProfile architect = architectProfile(registry);
    ModelProfile asked = architect;
    // Resolved before the limit starts: the limit is the architect's own time.
    if (registry && registry->resolve)
        asked = co_await registry->resolve(architect);
    // Made before the call, so that both failing exits below, no reply and an unreadable one, have
    // it at hand.
    const MissionBlueprint fallback = fallbackBlueprint(prompt, discovery);

    const ModelCallRace::Deadline deadline(context, limit);
    // Only the discovery is cut; the request goes to the architect whole.
    const QString task = QStringLiteral("User task:\n") + prompt + QStringLiteral("\n\nDiscovery snapshot:\n")
        + Text::prefix(discovery, kDiscoverySentChars);
    const AIMessages messages{
        {{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), kArchitectSystemPrompt}},
        {{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), task}},
    };
    const std::optional<QString> reply = co_await ModelCallRace::reply(context, deadline, asked, messages);
    if (!reply)
        co_return fallback;
    std::optional<MissionBlueprint> blueprint = parseBlueprintJSON(*reply, prompt, discovery);
    co_return blueprint ? *blueprint : fallback;
}

// Prints the fields as they are now, so a builder must call it after setting them, and later
// changes do not reach the stored text. Both builders keep at most 1500 characters of discovery,
// so the cut at 2000 does not shorten theirs.
QString summaryMarkdown(const MissionBlueprint& blueprint)
{
    QString text = QStringLiteral("# Mission Blueprint\n\n## Intake\n") + blueprint.intake
        + QStringLiteral("\n\n## Discovery\n") + Text::prefix(blueprint.discoveryNotes, kSummaryDiscoveryChars)
        + QStringLiteral("\n\n## Architecture\n") + blueprint.architecture + QStringLiteral("\n\n## Work Breakdown\n")
        + blueprint.wbs + QStringLiteral("\n\n## Agent Roles\n") + blueprint.agentRoles
        + QStringLiteral("\n\n## Tracking\n") + blueprint.tracking + QStringLiteral("\n\n## Verify Gates\n")
        + blueprint.verifyGates + QStringLiteral("\n\n## Job Manifest (") + QString::number(blueprint.jobs.size())
        + QStringLiteral(" jobs)");
    // A shorter list is taken whole. A job without dependencies shows "deps:" with nothing after
    // it, while the tests part is left out when empty.
    for (const MissionJob& job : blueprint.jobs.mid(0, kSummaryJobsListed)) {
        text += QStringLiteral("\n- **") + job.id + QStringLiteral("** · ") + job.title + QStringLiteral(" · `")
            + toRaw(job.ownerRole) + QStringLiteral("` · deps: ") + job.dependsOn.join(QLatin1Char(','));
        if (!job.acceptanceTests.isEmpty())
            text += QStringLiteral(" · tests: ") + job.acceptanceTests.join(QStringLiteral(", "));
    }
    return text;
}

QList<PlanOption> planOptions(const MissionBlueprint& blueprint)
{
    // Stands in when there are no jobs, because first() may not be called on an empty list.
    QString firstJob = QStringLiteral("• Run first manifest job only");
    if (!blueprint.jobs.isEmpty()) {
        const MissionJob& job = blueprint.jobs.first();
        firstJob = QStringLiteral("• ") + job.title + QStringLiteral("\n• Role: ") + toRaw(job.ownerRole)
            + QStringLiteral("\n• ") + Text::prefix(job.prompt, kFirstJobPromptChars);
    }
    // With 12 jobs the text says "12 scheduled jobs" and names the first 8, with no mark for the
    // other 4.
    QStringList listed;
    for (const MissionJob& job : blueprint.jobs.mid(0, kFullManifestJobsListed))
        listed.append(QStringLiteral("• ") + job.id + QStringLiteral(": ") + job.title);
    const QString fullManifest = QStringLiteral("• ") + QString::number(blueprint.jobs.size())
        + QStringLiteral(" scheduled jobs\n") + listed.join(QLatin1Char('\n'));
    return {
        blueprintPlanOption(1, QStringLiteral("Execute Job 1 only"), firstJob),
        blueprintPlanOption(2, QStringLiteral("Execute full manifest"), fullManifest),
        blueprintPlanOption(
            3, QStringLiteral("Revise / skip"),
            QStringLiteral("• Skip manifest execution\n• Revise prompt or ask follow-up\n• No jobs queued")),
    };
}

// Describes the job without its prompt or its dependencies, so the run must get the prompt
// separately. An empty test list leaves the tests line with nothing after its colon.
QString roleSystemContext(const MissionJob& job, const MissionManifest& manifest)
{
    QString text = QStringLiteral("SCHEDULED MISSION JOB (manifest-driven multi-agent orchestration):\n- Mission ID: ")
        + RecordJson::uuidText(manifest.missionID).left(kMissionIDShownChars) + QStringLiteral("\n- Job: ") + job.id
        + QStringLiteral(" — ") + job.title + QStringLiteral("\n- Phase: ") + job.phase + QStringLiteral("\n- Role: ")
        + toRaw(job.ownerRole) + QStringLiteral("\n- Acceptance tests (must pass before job is done): ")
        + job.acceptanceTests.join(QStringLiteral(", ")) + QLatin1Char('\n');
    if (job.rollbackNote)
        text += QStringLiteral("- Rollback note: ") + *job.rollbackNote;
    text += QStringLiteral("\n\nExecute ONLY this job's scope. Do not start later manifest jobs.\n"
                           "When finished, ensure acceptance tests would pass — run build_project / run_project_tests "
                           "as needed.");
    return text;
}

} // namespace BlueprintPlanner
