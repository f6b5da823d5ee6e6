#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "services/routing/ModelAvailabilityCache.h"

#include <memory>

namespace {

// Which model each worker of an army talks to under Use All Models. The coding-team
// presets stand in as remote profiles, usable exactly when they carry a key, so the
// availability needs no network; each case gets a registry and an availability cache of
// its own (an answer is reused for a few seconds).
class WorkerModelAssignmentTest : public WorkerRoutesFixture {
protected:
    static ModelProfile remote(const ModelProfile& preset, bool usable)
    {
        ModelProfile profile = preset;
        profile.provider = AIProviderKind::anthropic;
        profile.apiKey = usable ? QStringLiteral("key") : QString();
        return profile;
    }

    // A fresh registry with `profiles`, bound to the engine.
    ModelRegistry& bindProfiles(const QList<ModelProfile>& profiles)
    {
        caches.push_back(std::make_unique<ModelAvailabilityCache>());
        registries.push_back(std::make_unique<ModelRegistry>());
        ModelRegistry& bound = *registries.back();
        bound.setAvailabilityCache(caches.back().get());
        bound.setProfiles(profiles);
        engine->setRegistry(&bound);
        return bound;
    }

    QUuid assigned(const QString& workerPrompt, int workerIndex)
    {
        return QCoro::waitFor(engine->missionLaunch().profileForWorkerJob(workerPrompt, workerIndex, profile, "goal")).id;
    }

    void TearDown() override
    {
        engine->setRegistry(nullptr);
        WorkerRoutesFixture::TearDown();
    }

    std::vector<std::unique_ptr<ModelAvailabilityCache>> caches;
    std::vector<std::unique_ptr<ModelRegistry>> registries;
    const ModelProfile composer = ModelProfile::composerFast();
    const ModelProfile opus = ModelProfile::opus48();
    const ModelProfile sonnet = ModelProfile::sonnet46();
    const ModelProfile codex = ModelProfile::codex53();
    const ModelProfile fable = ModelProfile::fable5();
    const ModelProfile gpt = ModelProfile::gpt55();
};

TEST_F(WorkerModelAssignmentTest, WithoutUseAllModelsOrARegistryTheWorkerKeepsItsModel)
{
    bindProfiles({remote(opus, true)});
    StudioPreferences::shared().setUseAllModelsEnabled(false);
    EXPECT_EQ(assigned("YOUR ROLE: Models\nx", 0), profile.id);
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    engine->setRegistry(nullptr);
    EXPECT_EQ(assigned("YOUR ROLE: Models\nx", 0), profile.id);
}

TEST_F(WorkerModelAssignmentTest, WorkersOfARoleTakeItsUsablePresetsInTurnInPresetOrder)
{
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    struct Case {
        const char* name;
        QList<ModelProfile> profiles;
        QString prompt;
        QList<QUuid> byWorker; // workers 0, 1, 2, … in turn
    };
    const Case cases[] = {
        // "Models" prefers opus, sonnet, composer: the registry's own order does not count.
        {"all usable", {remote(composer, true), remote(sonnet, true), remote(opus, true)}, "YOUR ROLE: Models\nx",
         {opus.id, sonnet.id, composer.id, opus.id}},
        {"an unusable one is passed over", {remote(composer, true), remote(sonnet, true), remote(opus, false)},
         "YOUR ROLE:  Models \ny", {sonnet.id, composer.id, sonnet.id}},
        // No role line: the general row (composer, opus, sonnet).
        {"no role", {remote(sonnet, true), remote(opus, true), remote(composer, true)}, "build it",
         {composer.id, opus.id, sonnet.id}},
        // None of "Tests"' presets (fable, gpt, opus) is there: any usable coding model, in
        // the registry's order.
        {"no preferred preset", {remote(codex, true), remote(composer, true), remote(sonnet, false)},
         "YOUR ROLE: Tests\nz", {codex.id, composer.id, codex.id, composer.id, codex.id, composer.id}},
        {"preferred presets all unusable", {remote(fable, false), remote(gpt, false), remote(codex, true)},
         "YOUR ROLE: Tests\nz", {codex.id, codex.id}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bindProfiles(c.profiles);
        for (qsizetype worker = 0; worker < c.byWorker.size(); ++worker)
            EXPECT_EQ(assigned(c.prompt, int(worker)), c.byWorker[worker]) << "worker " << worker;
    }
}

TEST_F(WorkerModelAssignmentTest, WhenNothingAnswersEveryWorkerGetsTheFastCodingPreset)
{
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    bindProfiles({remote(opus, false), remote(sonnet, false), profile});
    for (const int worker : {0, 1, 5})
        EXPECT_EQ(assigned("YOUR ROLE: Models\nx", worker), composer.id) << worker;
}

} // namespace
