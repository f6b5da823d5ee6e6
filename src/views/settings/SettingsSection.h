#pragma once

#include <QList>
#include <QString>
#include <optional>

// The sections of the settings window, in the order the window lists them. The raw value
// of each is its case name ("cloudAgents"); it is what the opener stores and posts.
enum class SettingsSection {
    general,
    appearance,
    agents,
    tab,
    models,
    cloudAgents,
    worktrees,
    plugins,
    rules,
    tools,
    hooks,
    indexing,
    network,
    media,
    vault,
    mobile,
    beta,
    docs,
    tests,
};

namespace SettingsSections {

QString toRaw(SettingsSection section);
// Exactly the nineteen raw values, letter case included; anything else is none.
std::optional<SettingsSection> fromRaw(const QString& raw);
QString title(SettingsSection section);
// The symbol the list shows beside the title (an icon name of StudioIcons).
QString icon(SettingsSection section);
const QList<SettingsSection>& all();
// The sections whose title contains `search`, ignoring letter case (not diacritics, and
// the search is not trimmed); all of them for an empty search. Titles only: raw values
// are not searched.
QList<SettingsSection> filtered(const QString& search);

} // namespace SettingsSections
