/*
 * Decides whether a request gets several workers and turns it into a mission of queued slots. The
 * decision is a ladder of tests in which the first match wins, so the order of vetoes and keywords
 * is part of the behaviour. Planning takes the worker count from WorkerRequestRules and the roles
 * from DedeDaZezuzavRolePlan, then numbers them as slots. The summary and the prompt list are read
 * from the finished mission.
 */
#include "services/jobs/DedeDaZezuzavCoordinator.h"

#include "models/RawNames.h"
#include "services/foundation/BuildRequestKeywords.h"
#include "services/foundation/KeywordMatch.h"
#include "services/jobs/DedeDaZezuzavRolePlan.h"
#include "services/jobs/WorkerRequestRules.h"

namespace {

// Both tables follow the order of the Specialty cases, since position is the only link between a
// case and its name. A new or moved case needs the same change in both.
constexpr std::array<const char*, 6> kSpecialtyNames
    = {"research", "architecture", "implementation", "fileOperations", "testing", "documentation"};
constexpr std::array<const char*, 6> kSpecialtyDisplayNames
    = {"Research", "Architecture", "Implementation", "File Ops", "Testing", "Documentation"};

// The AI slots the summary says the workers share.
constexpr int kArmyConcurrentSlots = 2;

} // namespace

namespace DedeDaZezuzavCoordinator {

QString toRaw(Specialty specialty)
{
    return RawNames::nameOf(kSpecialtyNames, specialty);
}

std::optional<Specialty> specialtyFromRaw(const QString& raw)
{
    return RawNames::find<Specialty>(kSpecialtyNames, raw);
}

QString displayName(Specialty specialty)
{
    return RawNames::nameOf(kSpecialtyDisplayNames, specialty);
}

bool shouldDeployArmy(const QString& prompt, int workerCount)
{
    using KeywordMatch::containsAny;
    if (workerCount < 2)
        return false;
    // The registered rules may be absent; then both rule-based vetoes are skipped and the keywords
    // alone decide.
    const std::shared_ptr<WorkerRequestRules> rules = WorkerRequestRules::registered();
    if (rules && rules->shouldSkipHyperArmy(prompt))
        return false;
    const QString lower = prompt.toLower();
    // Asked for in so many words: even a simple Mac app gets its army.
    if (containsAny(lower, {"army of workers", "parallel workers", "multiple workers"}))
        return true;
    // This veto has to stand before the tests below, or a simple app described as "professional"
    // would get an army. It stands after the explicit wording, which overrides it.
    if (rules && rules->looksLikeSimpleMacAppBuild(lower))
        return false;
    if (BuildRequestKeywords::looksLikeAmbitiousBuildRequest(lower))
        return true;
    if (containsAny(lower, {"professional", "full app", "entire project", "from scratch", "refactor entire",
                            "server setup", "setup server", "deploy", "architecture", "research first",
                            "deep research", "complex", "ambitious"}))
        return true;
    // "browser" alone is not enough: "create a browser" qualifies, "open the browser" does not.
    return lower.contains(QLatin1String("browser")) && containsAny(lower, {"build", "create", "professional"});
}

Mission planMission(const QString& prompt, int workerLimit, const std::optional<QString>& researchContext)
{
    // The limit is an upper input to the rules, not the final count; the role plan is built for
    // the count they return.
    const int workers = WorkerRequestRules::plannedWorkerCount(workerLimit, prompt);
    Mission mission;
    mission.masterPrompt = prompt;
    mission.researchContext = researchContext;
    const QList<DedeDaZezuzavRolePlan::RoleSpec> roles
        = DedeDaZezuzavRolePlan::buildRolePlan(prompt, workers, researchContext);
    // Ids follow plan order and start at 1, so the role at index 0 becomes "army-1".
    for (qsizetype i = 0; i < roles.size(); ++i) {
        const DedeDaZezuzavRolePlan::RoleSpec& role = roles.at(i);
        mission.slots.append(WorkerSlot{QStringLiteral("army-") + QString::number(i + 1), role.specialty, role.title,
                                        role.prompt, QStringLiteral("queued")});
    }
    return mission;
}

QString missionPlanSummary(const Mission& mission)
{
    // One bullet per slot in plan order, so the announced roles line up with the slot numbers.
    QStringList roles;
    for (const WorkerSlot& slot : mission.slots)
        roles.append(QStringLiteral("• ") + displayName(slot.specialty) + QStringLiteral(": ") + slot.title);
    // Any research context counts, an empty one too.
    return QStringLiteral("Army of Workers — ") + QString::number(mission.slots.size())
        + QStringLiteral(" specialized agents\n")
        + (mission.researchContext ? QStringLiteral("Research notes injected into workers.")
                                   : QStringLiteral("No prior research block."))
        + QStringLiteral("\nRoles:\n") + roles.join(QLatin1Char('\n'))
        + QStringLiteral("\nWorkers run in parallel (up to ") + QString::number(kArmyConcurrentSlots)
        + QStringLiteral(" AI slots); coordinator merges results.\n"
                         "All workers stand down and release GPU when the mission completes.");
}

QStringList workerPrompts(const Mission& mission)
{
    QStringList prompts;
    for (const WorkerSlot& slot : mission.slots)
        prompts.append(slot.prompt);
    return prompts;
}

} // namespace DedeDaZezuzavCoordinator
