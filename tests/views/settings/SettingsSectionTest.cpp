/*
 * Pins down the settings sections: their raw names must convert back to the same section, and the
 * search must look at titles alone. Results are compared as ordered lists of titles, so a section
 * added, renamed or moved has to be entered here too.
 */
#include "views/settings/SettingsSection.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of its input, which makes each comparison below a check of the order as well.
QStringList titles(const QList<SettingsSection>& sections)
{
    QStringList list;
    for (SettingsSection section : sections)
        list << SettingsSections::title(section);
    return list;
}

} // namespace

TEST(SettingsSection, RawValuesAreTheCaseNamesAndNothingElse)
{
    ASSERT_EQ(SettingsSections::all().size(), 19);
    for (SettingsSection section : SettingsSections::all())
        EXPECT_EQ(SettingsSections::fromRaw(SettingsSections::toRaw(section)), section);
    // Conversion takes the exact name only: other capitals, a trailing blank, an empty text and a
    // title are all refused.
    EXPECT_EQ(SettingsSections::fromRaw(QStringLiteral("models")), SettingsSection::models);
    EXPECT_EQ(SettingsSections::fromRaw(QStringLiteral("cloudAgents")), SettingsSection::cloudAgents);
    for (const char* raw : {"Models", "models ", "", "cloudagents", "Media AI"})
        EXPECT_FALSE(SettingsSections::fromRaw(QString::fromUtf8(raw)).has_value()) << raw;
}

TEST(SettingsSection, TheSearchMatchesTitlesOnlyIgnoringCase)
{
    // An empty search keeps every section, in display order.
    EXPECT_EQ(titles(SettingsSections::filtered(QString())),
              (QStringList{"General", "Appearance", "Agents", "Tab", "Models", "Cloud Agents", "Worktrees", "Plugins",
                           "Rules, Skills, Subagents", "Tools & MCPs", "Hooks", "Indexing", "Network", "Media AI",
                           "Project Vault", "Mobile Companion", "Beta", "Docs", "Run Tests"}));
    // "cloudAgents" finds nothing because the title has a space, while "ag" also matches inside
    // "Subagents".
    const struct {
        const char* search;
        QStringList expected;
    } cases[] = {
        {"mcp", {"Tools & MCPs"}},
        {"VAULT", {"Project Vault"}},
        {"cloudAgents", {}},
        {"media", {"Media AI"}},
        {"gear", {}},        // symbol names are not searched
        {" Vault", {"Project Vault"}}, // nor is the search trimmed: the space matches
        {"  vault", {}},
        {"ag", {"Agents", "Cloud Agents", "Rules, Skills, Subagents"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(SettingsSections::filtered(QString::fromUtf8(c.search))), c.expected) << c.search;
}
