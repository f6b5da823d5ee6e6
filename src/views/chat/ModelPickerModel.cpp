#include "views/chat/ModelPickerModel.h"

namespace ModelPickerModel {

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
    auto rowOf = [&inputs](const ModelProfile& profile, bool excluded) {
        return Row{profile, excluded, inputs.onlineProfileIDs.contains(profile.id),
                   isSelected(profile.id, inputs.useAllModels, inputs.activeProfileID, inputs.codingTeamIDs)};
    };

    Listing result;
    if (!inputs.useAllModels) {
        for (const ModelProfile& profile : matches)
            result.rows.append(rowOf(profile, false));
        return result;
    }

    for (const ModelProfile& profile : matches) {
        if (inputs.codingTeamIDs.contains(profile.id))
            result.rows.append(rowOf(profile, false));
        else if (inputs.presetIDs.contains(profile.id))
            result.excludedRows.append(rowOf(profile, true));
    }
    return result;
}

QString buttonTitle(bool useAllModels, const QString& activeProfileName)
{
    return useAllModels ? QStringLiteral("All Models") : activeProfileName;
}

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

qreal rowOpacity(bool excluded, bool online)
{
    if (excluded)
        return 0.55;
    return online ? 1.0 : 0.72;
}

} // namespace ModelPickerModel
