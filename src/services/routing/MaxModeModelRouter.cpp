/*
 * Chooses the model preset for a prompt by testing, in order, for a direct scaffold task, a
 * heavy-build word and the prompt's length. Each outcome names presets by id in order of
 * preference, and the caller's fallback is returned when the profile list holds none of them.
 */
#include "services/routing/MaxModeModelRouter.h"

#include "platform/Text.h"
#include "services/understanding/LocalIntentRouter.h"

namespace MaxModeModelRouter {

namespace {

// The first preset of `ids` that the list holds, else `fallback`.
ModelProfile maxRouterPresetOr(const QList<ModelProfile>& profiles, std::initializer_list<QUuid> ids,
                           const ModelProfile& fallback)
{
    for (const QUuid& id : ids) {
        // The caller's own entry is returned, not the built-in preset, so changes made to it in
        // the list are kept.
        if (auto found = pick(profiles, id))
            return *found;
    }
    return fallback;
}

} // namespace

const QStringList& heavyBuildKeywords()
{
    static const QStringList words{
        QStringLiteral("full"),      QStringLiteral("website"),    QStringLiteral("deploy"),
        QStringLiteral("build"),     QStringLiteral("scaffold"),   QStringLiteral("xcode"),
        QStringLiteral("game"),      QStringLiteral("arduino"),    QStringLiteral("everything"),
        QStringLiteral("multitask"), QStringLiteral("super max"),  QStringLiteral("wifi"),
        QStringLiteral("server"),    QStringLiteral("dmg"),        QStringLiteral("duzive")};
    return words;
}

bool mentionsHeavyBuild(const QString& lower)
{
    for (const QString& word : heavyBuildKeywords()) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

std::optional<ModelProfile> pick(const QList<ModelProfile>& profiles, const QUuid& id)
{
    for (const ModelProfile& profile : profiles) {
        if (profile.id == id)
            return profile;
    }
    return std::nullopt;
}

ModelProfile llmProfile(const QString& prompt, const QList<ModelProfile>& profiles, const ModelProfile& fallback)
{
    const QUuid composerFast = ModelProfile::composerFast().id;
    const QUuid opus48 = ModelProfile::opus48().id;
    const QString lower = prompt.toLower();
    if (LocalIntentRouter::looksLikeDirectScaffoldTask(lower))
        return maxRouterPresetOr(profiles, {composerFast}, fallback);
    // Tested before the length, so the short "plan the website" goes to composerFast for "website"
    // and never reaches the "plan" test. opus48 is used only when the list lacks composerFast.
    if (mentionsHeavyBuild(lower))
        return maxRouterPresetOr(profiles, {composerFast, opus48}, fallback);
    // Prompts of up to 120 go by their words. These are substring tests, so "explain" counts as
    // "plan" and picks fable5.
    if (Text::length(prompt) < 121) {
        if (lower.contains(QLatin1String("reason")) || lower.contains(QLatin1String("plan")))
            return maxRouterPresetOr(profiles, {ModelProfile::fable5().id}, fallback);
        return maxRouterPresetOr(profiles, {composerFast}, fallback);
    }
    return maxRouterPresetOr(profiles, {composerFast, opus48}, fallback);
}

} // namespace MaxModeModelRouter
