/*
 * Turns a snapshot of profiles, switches and availability into the picker's rows, title and notes.
 * The functions keep no state and change none of their arguments, so the same inputs give the same
 * picture. listing() filters the profiles first, then builds each row with the help of
 * isSelected() and subtitle(), while the title and the routing note are worked out from an already
 * made routing plan.
 */
#include "views/chat/ModelPickerModel.h"


namespace ModelPickerModel {

// The search is not trimmed or split into words: "gpt" finds "GPT-5.5", but "gpt " with a trailing
// space does not.
QList<ModelProfile> filtered(const QList<ModelProfile>& profiles, const QString& search)
{
    if (search.isEmpty())
        return profiles;
    QList<ModelProfile> matches;
    for (const ModelProfile& profile : profiles) {
        if (profile.name.contains(search, Qt::CaseInsensitive) || profile.qualityTag.contains(search, Qt::CaseInsensitive))
            matches.append(profile);
    }
    return matches;
}

QSet<QUuid> presetIDsOf(const QList<ModelProfile>& presets)
{
    QSet<QUuid> ids;
    for (const ModelProfile& preset : presets)
        ids.insert(preset.id);
    return ids;
}

Listing listing(const Inputs& inputs)
{
    const QList<ModelProfile> matches = filtered(inputs.profiles, inputs.search);
    // While the remote provider answers, the active profile only stands behind it.
    const bool remoteAnswers = inputs.remote && inputs.remote->answers && !inputs.useAllModels;
    auto rowOf = [&inputs, remoteAnswers](const ModelProfile& profile, bool excluded) {
        const bool online = inputs.onlineProfileIDs.contains(profile.id);
        // A preset's name is not its model ("GPT-5.5" may run qwen3:14b on the LAN): the
        // row names the model that answers once it is chosen, and the server that does not
        // answer when that is why it is offline.
        const QString reason = inputs.offlineReasons.value(profile.id);
        // The specific reason replaces the general status only for an offline row that can be
        // chosen; an excluded row says it is excluded, whatever its server answered.
        const QString status = !excluded && !online && !reason.isEmpty() ? reason : subtitle(excluded, online);
        // The row is filled by position. Three neighbouring fields are bools, so a change of their
        // order in Row would swap them here without an error.
        return Row{profile, excluded, online,
                   !remoteAnswers
                       && isSelected(profile.id, inputs.useAllModels, inputs.activeProfileID, inputs.codingTeamIDs),
                   AnsweringModel::route(profile) + QStringLiteral(" \u2014 ") + status};
    };

    Listing result;
    if (inputs.remote) {
        // The remote provider answers before any profile while it is on: it is listed,
        // and checked, whatever profile is active.
        ModelProfile remote;
        remote.id = AnsweringModel::remoteRowID();
        remote.name = inputs.remote->name;
        remote.qualityTag = QStringLiteral("Frontier");
        // The remote row goes through the same filter as the profiles, so searching "frontier"
        // finds it by its tag even when its name lacks the word.
        if (!filtered({remote}, inputs.search).isEmpty()) {
            QString note = QStringLiteral("Frontier \u00B7 answers first");
            // A missing key is tested first: switching the provider on would not help without one,
            // and choosing the row then leads to the settings.
            if (!inputs.remote->hasKey)
                note = QStringLiteral("Needs its key in Settings \u2192 Models");
            else if (!inputs.remote->answers)
                note = QStringLiteral("Off \u00B7 choose to answer with it");
            result.rows.append(Row{remote, false, inputs.remote->answers, inputs.remote->answers, note});
        }
    }
    if (!inputs.useAllModels) {
        for (const ModelProfile& profile : matches)
            result.rows.append(rowOf(profile, false));
        return result;
    }

    // Team membership is tested before the preset set, so a preset in both gets one row, among
    // those that can be chosen. The excluded ones are collected apart, yet both lists keep the
    // order of the profiles.
    for (const ModelProfile& profile : matches) {
        if (inputs.codingTeamIDs.contains(profile.id))
            result.rows.append(rowOf(profile, false));
        else if (inputs.presetIDs.contains(profile.id))
            result.excludedRows.append(rowOf(profile, true));
    }
    return result;
}

// The cases go by precedence: the switch, the remote model, then the planned profile. A profile
// "GPT-5.5" asking qwen3:14b under "MAX Mode" reads "MAX · GPT-5.5 · qwen3:14b".
QString buttonTitle(bool useAllModels, const AnsweringModel::Plan& plan,
                    const std::optional<QString>& answeringRemoteModel)
{
    if (useAllModels)
        return QStringLiteral("All Models");
    if (answeringRemoteModel)
        return *answeringRemoteModel;
    const ModelProfile& profile = plan.profile;
    const QString model = AnsweringModel::firstModel(profile);
    // The comparison ignores case, so a profile "Qwen3:14B" whose first model is qwen3:14b is
    // named once.
    QString title = model.isEmpty() || profile.name.compare(model, Qt::CaseInsensitive) == 0
        ? profile.name
        : profile.name + QStringLiteral(" \u00B7 ") + model;
    if (plan.reason == QLatin1String("MAX Mode"))
        title = QStringLiteral("MAX \u00B7 ") + title;
    else if (!plan.reason.isEmpty())
        title = plan.reason + QStringLiteral(" \u00B7 ") + title;
    return title;
}

QString routingNote(const AnsweringModel::Plan& plan, const ModelProfile& active, bool autoRoute)
{
    // No note is needed when no switch routes the request, or when the routing ends at the active
    // profile anyway.
    if (plan.reason.isEmpty() || plan.profile.id == active.id)
        return QString();
    const QString note = plan.reason + QStringLiteral(" sends requests to ") + plan.profile.name
        + QStringLiteral(" (") + AnsweringModel::asked(plan.profile) + QStringLiteral(")");
    if (plan.reason == QLatin1String("Use All Models"))
        return note + QStringLiteral(" and its workers to the coding team.");
    // With both switches on the plan names only MAX Mode, but turning that off alone would leave
    // Auto routing, so the advice names both.
    const QString switches = plan.reason == QLatin1String("MAX Mode") && autoRoute
        ? QStringLiteral("MAX Mode and Auto")
        : plan.reason;
    return note + QStringLiteral(", a preset by what each asks. Turn ") + switches + QStringLiteral(" off to ask ")
        + AnsweringModel::asked(active) + QLatin1Char('.');
}

// With the switch on, the active profile is ignored and several rows can be checked at once; with
// it off, at most the one ID matches.
bool isSelected(const QUuid& id, bool useAllModels, const QUuid& activeProfileID, const QSet<QUuid>& codingTeamIDs)
{
    if (useAllModels)
        return codingTeamIDs.contains(id);
    return id == activeProfileID;
}

QString subtitle(bool excluded, bool online)
{
    if (excluded)
        return QStringLiteral("excluded from code team");
    return online ? QStringLiteral("Online") : QStringLiteral("Needs key \u00B7 skipped when Auto is on");
}

// Exclusion comes first, as in subtitle(): an excluded preset stays at 0.55 even when it is
// online, so it does not look available.
qreal rowOpacity(bool excluded, bool online)
{
    if (excluded)
        return 0.55;
    return online ? 1.0 : 0.72;
}

} // namespace ModelPickerModel
