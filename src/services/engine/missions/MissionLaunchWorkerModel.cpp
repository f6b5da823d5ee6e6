// The model of one worker under Use All Models: the coding-team models that suit the
// slice's role, taken in turn by the workers of that role, then any usable coding
// model, and the fast coding preset when nothing answers.

#include "services/engine/missions/MissionLaunch.h"

#include "services/engine/missions/MissionHost.h"
#include "services/engine/common/WorkerSlicePlan.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/AllModelsOrchestrator.h"
#include "services/routing/ModelRegistry.h"

#include <QPointer>
#include <algorithm>

QCoro::Task<ModelProfile> MissionLaunch::profileForWorkerJob(QString workerPrompt, int workerIndex,
                                                             ModelProfile fallback, QString /*masterPrompt*/)
{
    const QPointer<ModelRegistry> registry = m_parts.host.registry();
    if (!StudioPreferences::shared().useAllModelsEnabled() || !registry)
        co_return fallback;
    // One snapshot for the whole choice: workers starting at the same time each take
    // their own, and nothing here is cached between workers.
    const QList<ModelProfile> profiles = registry->profiles();
    const QSet<QUuid> codingTeam = ModelProfile::codingTeamPresetIDs();
    const qsizetype index = std::max(workerIndex, 0);

    QList<ModelProfile> candidates;
    for (const QUuid& presetID : AllModelsOrchestrator::preferredPresetIDs(WorkerSlicePlan::role(workerPrompt))) {
        const auto found = std::find_if(profiles.cbegin(), profiles.cend(),
                                        [&presetID](const ModelProfile& profile) { return profile.id == presetID; });
        if (found == profiles.cend() || !codingTeam.contains(found->id))
            continue;
        const bool usable = co_await AllModelsOrchestrator::isUsable(*found, registry.data());
        if (!registry)
            co_return fallback;
        if (!usable)
            continue;
        candidates.append(co_await registry->resolvedProfile(*found));
        if (!registry)
            co_return fallback;
    }
    if (!candidates.isEmpty())
        co_return candidates.at(index % candidates.size());

    const QList<ModelProfile> usable = co_await AllModelsOrchestrator::usableProfiles(profiles, registry.data(), true);
    if (!registry)
        co_return fallback;
    if (!usable.isEmpty())
        co_return usable.at(index % usable.size());
    co_return co_await registry->resolvedProfile(ModelProfile::composerFast());
}
