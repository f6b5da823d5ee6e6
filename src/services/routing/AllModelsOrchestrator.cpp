#include "services/routing/AllModelsOrchestrator.h"

#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"

#include <QPointer>
#include <QStringList>

namespace AllModelsOrchestrator {

namespace {

const QStringList& programmingTaskWords()
{
    static const QStringList words{
        QStringLiteral("xcode"),  QStringLiteral("swift"),    QStringLiteral("swiftui"),   QStringLiteral(".app"),
        QStringLiteral("build"),  QStringLiteral("scaffold"), QStringLiteral("dmg"),       QStringLiteral("python"),
        QStringLiteral("fastapi"), QStringLiteral("server"),  QStringLiteral("website"),   QStringLiteral("game"),
        QStringLiteral("duzive"), QStringLiteral("tone"),     QStringLiteral("generator"), QStringLiteral("voice"),
        QStringLiteral("recorder"), QStringLiteral("program"), QStringLiteral("code"),     QStringLiteral("implement")};
    return words;
}

struct AllModelsPhaseRow {
    QStringList phases;
    QList<QUuid> presets;
};

const QList<AllModelsPhaseRow>& allModelsPhaseRows()
{
    static const QList<AllModelsPhaseRow> rows = [] {
        const QUuid composerFast = ModelProfile::composerFast().id;
        const QUuid codex53 = ModelProfile::codex53().id;
        const QUuid sonnet46 = ModelProfile::sonnet46().id;
        const QUuid opus48 = ModelProfile::opus48().id;
        const QUuid fable5 = ModelProfile::fable5().id;
        const QUuid gpt55 = ModelProfile::gpt55().id;
        return QList<AllModelsPhaseRow>{
            {{QStringLiteral("Scaffold"), QStringLiteral("Config")}, {composerFast, codex53, sonnet46}},
            {{QStringLiteral("Models"), QStringLiteral("Core"), QStringLiteral("API"), QStringLiteral("Services"),
              QStringLiteral("Integrate")},
             {opus48, sonnet46, composerFast}},
            {{QStringLiteral("Views"), QStringLiteral("UI")}, {sonnet46, composerFast, codex53}},
            {{QStringLiteral("Resources")}, {composerFast, codex53}},
            {{QStringLiteral("Build"), QStringLiteral("Deploy")}, {codex53, composerFast, opus48}},
            {{QStringLiteral("Tests"), QStringLiteral("Verify")}, {fable5, gpt55, opus48}},
            {{QStringLiteral("Polish"), QStringLiteral("Docs")}, {fable5, composerFast, gpt55}},
            {{}, {composerFast, opus48, sonnet46}},
        };
    }();
    return rows;
}

} // namespace

bool isProgrammingTask(const QString& prompt)
{
    const QString lower = prompt.toLower();
    for (const QString& word : programmingTaskWords()) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

QCoro::Task<QList<ModelProfile>> usableProfiles(QList<ModelProfile> from, ModelRegistry* registry,
                                                bool programmingOnly)
{
    const QPointer<ModelRegistry> source(registry);
    const QSet<QUuid> codingTeam = ModelProfile::codingTeamPresetIDs();
    QList<ModelProfile> usable;
    for (const ModelProfile& profile : from) {
        if (programmingOnly && !codingTeam.contains(profile.id))
            continue;
        if (!source)
            break;
        // Recent answers are reused, so normally only the first candidate probes.
        ModelAvailabilityCache& cache = source->availabilityCache();
        const QSet<QUuid> refreshed = co_await cache.refresh(source);
        Q_UNUSED(refreshed);
        if (!source)
            break;
        if (!cache.onlineProfileIDs().contains(profile.id))
            continue;
        ModelProfile resolved = co_await source->resolvedProfile(profile);
        usable.append(resolved);
    }
    co_return usable;
}

QCoro::Task<bool> isUsable(ModelProfile profile, ModelRegistry* registry)
{
    const QPointer<ModelRegistry> source(registry);
    if (!source)
        co_return false;
    ModelAvailabilityCache& cache = source->availabilityCache();
    const QSet<QUuid> refreshed = co_await cache.refresh(source);
    Q_UNUSED(refreshed);
    co_return cache.onlineProfileIDs().contains(profile.id);
}

QList<QUuid> preferredPresetIDs(const QString& phase)
{
    const QList<AllModelsPhaseRow>& rows = allModelsPhaseRows();
    for (const AllModelsPhaseRow& row : rows) {
        if (row.phases.contains(phase))
            return row.presets;
    }
    return rows.last().presets;
}

} // namespace AllModelsOrchestrator
