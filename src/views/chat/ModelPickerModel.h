#pragma once

#include "models/ModelProfile.h"
#include "services/routing/AnsweringModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

// What the model picker shows, derived from the registry, the preferences and the
// availability cache on every change. Lists keep the registry's order.
namespace ModelPickerModel {

// One profile row as drawn.
struct Row {
    ModelProfile profile;
    bool excluded = false; // a built-in preset outside the coding team (disabled)
    bool online = false;
    bool selected = false; // shows the checkmark
    QString note;          // the line under the name: the model that answers, then the status
};

// The rows of the list: while "Use All Models" is off every matching profile; while it
// is on the coding-team presets, then the other built-in presets as excluded rows
// (profiles the user made are not listed then).
struct Listing {
    QList<Row> rows;
    QList<Row> excludedRows;
};

QSet<QUuid> presetIDsOf(const QList<ModelProfile>& presets);

// The remote provider's row: listed first while it is switched on or has a key.
struct RemoteChoice {
    QString name;
    bool hasKey = false;
    bool answers = false;
};

struct Inputs {
    std::optional<RemoteChoice> remote;
    QList<ModelProfile> profiles;
    QString search;
    bool useAllModels = false;
    QUuid activeProfileID;
    QSet<QUuid> onlineProfileIDs;
    // Why a profile whose own server was asked is offline, naming the server.
    QHash<QUuid, QString> offlineReasons;
    // The built-in presets: those of the coding team, and all of them.
    QSet<QUuid> codingTeamIDs = ModelProfile::codingTeamPresetIDs();
    QSet<QUuid> presetIDs = presetIDsOf(ModelProfile::allPresets());
};

// Every profile for an empty search, else those whose name or quality tag contains the
// search text as typed, ignoring case.
QList<ModelProfile> filtered(const QList<ModelProfile>& profiles, const QString& search);
Listing listing(const Inputs& inputs);

// "All Models", else the remote model while it answers, else the name of the profile the
// next request goes to with the model it asks first ("GPT-5.5 · qwen3:14b"; the name
// alone when it is that model's), after the switch that sends it there when that is not
// the active profile ("MAX · Dirodovo 2.5 Zuvo · qwen3:14b").
QString buttonTitle(bool useAllModels, const AnsweringModel::Plan& plan,
                    const std::optional<QString>& answeringRemoteModel = std::nullopt);
// While a switch sends requests past the checked profile: which server and model they go
// to, and how to ask the checked one instead. Empty otherwise.
QString routingNote(const AnsweringModel::Plan& plan, const ModelProfile& active, bool autoRoute);
// While "Use All Models" is on the whole coding team is selected.
bool isSelected(const QUuid& id, bool useAllModels, const QUuid& activeProfileID, const QSet<QUuid>& codingTeamIDs);

// The status part of the line under a profile row's name.
QString subtitle(bool excluded, bool online);
// Opacity of a whole row.
qreal rowOpacity(bool excluded, bool online);

} // namespace ModelPickerModel
