/*
 * Keeps one table that ties each settings section to its stored name, its title and its icon, and
 * answers lookups from it. Lookups by section index the table directly; the lookup by name and the
 * search walk it row by row. The order of the rows is therefore also the order of the full and the
 * filtered list.
 */
#include "views/settings/SettingsSection.h"

#include <array>

namespace {

struct SettingsSectionInfo {
    SettingsSection section;
    const char* raw;
    const char* title;
    const char* icon;
};

// Row n must describe the enum case with value n, since settingsSectionInfo indexes by that value.
// A new case needs its row at the same position and a higher array size; without them the lookup
// reads the wrong row or past the end.
constexpr std::array<SettingsSectionInfo, 19> kSettingsSections{{
    {SettingsSection::general, "general", "General", "gearshape"},
    {SettingsSection::appearance, "appearance", "Appearance", "paintbrush"},
    {SettingsSection::agents, "agents", "Agents", "sparkles"},
    {SettingsSection::tab, "tab", "Tab", "arrow.right.to.line"},
    {SettingsSection::models, "models", "Models", "cube"},
    {SettingsSection::cloudAgents, "cloudAgents", "Cloud Agents", "cloud"},
    {SettingsSection::worktrees, "worktrees", "Worktrees", "arrow.triangle.branch"},
    {SettingsSection::plugins, "plugins", "Plugins", "puzzlepiece.extension"},
    {SettingsSection::rules, "rules", "Rules, Skills, Subagents", "doc.text"},
    {SettingsSection::tools, "tools", "Tools & MCPs", "wrench.and.screwdriver"},
    {SettingsSection::hooks, "hooks", "Hooks", "bolt"},
    {SettingsSection::indexing, "indexing", "Indexing", "cylinder.split.1x2"},
    {SettingsSection::network, "network", "Network", "globe"},
    {SettingsSection::media, "media", "Media AI", "photo.artframe"},
    {SettingsSection::vault, "vault", "Project Vault", "lock.shield"},
    {SettingsSection::mobile, "mobile", "Mobile Companion", "iphone.and.arrow.forward"},
    {SettingsSection::beta, "beta", "Beta", "flask"},
    {SettingsSection::docs, "docs", "Docs", "book"},
    {SettingsSection::tests, "tests", "Run Tests", "checkmark.seal"},
}};

const SettingsSectionInfo& settingsSectionInfo(SettingsSection section)
{
    return kSettingsSections[size_t(section)];
}

} // namespace

namespace SettingsSections {

QString toRaw(SettingsSection section)
{
    return QString::fromLatin1(settingsSectionInfo(section).raw);
}

// A linear search; the comparison is exact, so "cloudAgents" is found and "cloudagents" gives
// nullopt.
std::optional<SettingsSection> fromRaw(const QString& raw)
{
    for (const SettingsSectionInfo& entry : kSettingsSections) {
        if (raw == QLatin1String(entry.raw))
            return entry.section;
    }
    return std::nullopt;
}

QString title(SettingsSection section)
{
    return QString::fromUtf8(settingsSectionInfo(section).title);
}

QString icon(SettingsSection section)
{
    return QString::fromLatin1(settingsSectionInfo(section).icon);
}

const QList<SettingsSection>& all()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program ends.
    static const QList<SettingsSection> sections = [] {
        QList<SettingsSection> list;
        for (const SettingsSectionInfo& entry : kSettingsSections)
            list.append(entry.section);
        return list;
    }();
    return sections;
}

QList<SettingsSection> filtered(const QString& search)
{
    if (search.isEmpty())
        return all();
    // Matches keep the table's order: "agents" gives agents, cloudAgents and rules, the last
    // through "Subagents" in its title.
    QList<SettingsSection> matching;
    for (const SettingsSectionInfo& entry : kSettingsSections) {
        if (QString::fromUtf8(entry.title).contains(search, Qt::CaseInsensitive))
            matching.append(entry.section);
    }
    return matching;
}

} // namespace SettingsSections
