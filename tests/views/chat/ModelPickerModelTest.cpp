/*
 * Exercises the static functions that decide what a model picker shows: filtering by search text,
 * splitting profiles into rows and excluded rows, row subtitles and opacity, and the button title.
 * Profiles are built in memory with fresh ids, and results are compared as lists of names, so
 * order and duplicates count as well as membership. The listing test changes one inputs object
 * step by step, so each later stage inherits the settings made before it.
 */
#include "views/chat/ModelPickerModel.h"

#include <gtest/gtest.h>

namespace {

// Every call draws a new random id, so profiles stay distinct even with equal names. Keep the
// returned object if its id is needed later, as the team and preset sets do.
ModelProfile pickerProfile(const char* name, const char* tag = "")
{
    ModelProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = QString::fromUtf8(name);
    profile.qualityTag = QString::fromUtf8(tag);
    return profile;
}

QStringList namesOf(const QList<ModelPickerModel::Row>& rows)
{
    QStringList names;
    for (const ModelPickerModel::Row& row : rows)
        names << row.profile.name;
    return names;
}

QStringList namesOf(const QList<ModelProfile>& profiles)
{
    QStringList names;
    for (const ModelProfile& profile : profiles)
        names << profile.name;
    return names;
}

} // namespace

TEST(ModelPickerModelTest, SearchMatchesNameOrTagAsTypedIgnoringCase)
{
    const QList<ModelProfile> profiles = {pickerProfile("Zuvo Coder", "High Fast"), pickerProfile("Claude", "Frontier"),
                                          pickerProfile("Local Llama")};
    struct Case {
        const char* search;
        QStringList expected;
    };
    // The letter "l" occurs in "Claude" and "Local Llama" but in neither "Zuvo Coder" nor its tag
    // "High Fast", so exactly two names remain. The empty search lets every profile through.
    const Case cases[] = {
        {"", {"Zuvo Coder", "Claude", "Local Llama"}},
        {"FAST", {"Zuvo Coder"}},         // the tag alone matches
        {"l", {"Claude", "Local Llama"}}, // order of the registry kept
        {" claude", {}},                  // not trimmed
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(namesOf(ModelPickerModel::filtered(profiles, QString::fromUtf8(c.search))), c.expected);
    }
}

TEST(ModelPickerModelTest, AllModelsListsTheTeamThenOtherPresetsExcludedAndLeavesUserProfilesOut)
{
    const ModelProfile teamA = pickerProfile("Team A", "Fast");
    const ModelProfile teamB = pickerProfile("Team B");
    const ModelProfile outsider = pickerProfile("Image Preset", "Fast");
    const ModelProfile mine = pickerProfile("My Server");

    ModelPickerModel::Inputs inputs;
    // The user's own profile comes first and the outsider second, so the plain listing shows
    // registry order, while the team listing has to pick its members from the end.
    inputs.profiles = {mine, outsider, teamA, teamB};
    inputs.activeProfileID = mine.id;
    inputs.onlineProfileIDs = {teamB.id, mine.id};
    // The user's profile is in neither the team nor the presets, and the outsider is only a
    // preset. That difference decides who disappears and who becomes an excluded row once all
    // models are used.
    inputs.codingTeamIDs = {teamA.id, teamB.id};
    inputs.presetIDs = {teamA.id, teamB.id, outsider.id};

    ModelPickerModel::Listing plain = ModelPickerModel::listing(inputs);
    EXPECT_EQ(namesOf(plain.rows), QStringList({"My Server", "Image Preset", "Team A", "Team B"}));
    EXPECT_TRUE(plain.excludedRows.isEmpty());
    for (const ModelPickerModel::Row& row : plain.rows) {
        EXPECT_EQ(row.selected, row.profile.id == mine.id) << row.profile.name.toStdString();
        EXPECT_EQ(row.online, inputs.onlineProfileIDs.contains(row.profile.id)) << row.profile.name.toStdString();
        EXPECT_FALSE(row.excluded);
    }

    inputs.useAllModels = true;
    const ModelPickerModel::Listing all = ModelPickerModel::listing(inputs);
    EXPECT_EQ(namesOf(all.rows), QStringList({"Team A", "Team B"}));
    // Team A is neither active nor online here, so its selection can only come from the all-models
    // switch.
    for (const ModelPickerModel::Row& row : all.rows)
        EXPECT_TRUE(row.selected) << "the whole team is selected whatever is active";
    // A fatal check, because first() below must not be called on an empty list.
    ASSERT_EQ(namesOf(all.excludedRows), QStringList({"Image Preset"}));
    EXPECT_TRUE(all.excludedRows.first().excluded);
    EXPECT_FALSE(all.excludedRows.first().selected);

    // The all-models switch is still on. "fast" matches the tags of Team A and Image Preset, while
    // Team B has no tag and drops out, so the search narrows both lists.
    inputs.search = QStringLiteral("fast");
    const ModelPickerModel::Listing searched = ModelPickerModel::listing(inputs);
    EXPECT_EQ(namesOf(searched.rows), QStringList({"Team A"}));
    EXPECT_EQ(namesOf(searched.excludedRows), QStringList({"Image Preset"}));
}

TEST(ModelPickerModelTest, RowTextsAndOpacityFollowExclusionThenReachability)
{
    struct Case {
        bool excluded;
        bool online;
        const char* subtitle;
        qreal opacity;
    };
    // Both excluded cases expect the same text and opacity, so reachability matters only for rows
    // that are not excluded.
    const Case cases[] = {
        {true, true, "excluded from code team", 0.55},
        {true, false, "excluded from code team", 0.55},
        {false, true, "Online", 1.0},
        {false, false, "Needs key \u00B7 skipped when Auto is on", 0.72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle);
        EXPECT_EQ(ModelPickerModel::subtitle(c.excluded, c.online), QString::fromUtf8(c.subtitle));
        EXPECT_DOUBLE_EQ(ModelPickerModel::rowOpacity(c.excluded, c.online), c.opacity);
    }
}

// The button names the model that answers: a preset's name is not its model.
TEST(ModelPickerModelTest, ButtonNamesTheModelThatAnswers)
{
    ModelProfile lanPreset = pickerProfile("GPT-5.5");
    lanPreset.provider = AIProviderKind::ollama;
    lanPreset.modelID = QStringLiteral("qwen3:14b");
    // The name differs from the model id only in letter case, so the title shows the name once
    // instead of repeating the model after a dot.
    ModelProfile named = lanPreset;
    named.name = QStringLiteral("Qwen3:14B");
    ModelProfile claude = pickerProfile("Claude");
    claude.provider = AIProviderKind::anthropic;
    claude.modelID = QStringLiteral("claude-sonnet");
    // The cases run in order of precedence: the all-models switch beats a remote model, a remote
    // model beats the active profile, and only without either is the title built from the
    // profile's name and model.
    const struct {
        bool useAll;
        ModelProfile active;
        std::optional<QString> remote;
        QString title;
    } cases[] = {
        {true, lanPreset, QStringLiteral("gemini-2.5-flash"), QStringLiteral("All Models")},
        {false, lanPreset, QStringLiteral("gemini-2.5-flash"), QStringLiteral("gemini-2.5-flash")},
        {false, lanPreset, std::nullopt, QStringLiteral("GPT-5.5 \u00B7 qwen3:14b")},
        {false, named, std::nullopt, QStringLiteral("Qwen3:14B")},
        // Another provider's profile is asked after the default local model.
        {false, claude, std::nullopt, QStringLiteral("Claude \u00B7 ") + ModelProfile::composerFast().modelID},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelPickerModel::buttonTitle(c.useAll, {c.active, {}}, c.remote), c.title) << c.title.toStdString();
    // A switch that sends requests to a preset other than the active profile leads.
    EXPECT_EQ(ModelPickerModel::buttonTitle(false, {lanPreset, QStringLiteral("MAX Mode")}),
              QStringLiteral("MAX \u00B7 GPT-5.5 \u00B7 qwen3:14b"));
    // "Auto" is shown unchanged as the leading part, whereas "MAX Mode" above is shortened to
    // "MAX".
    EXPECT_EQ(ModelPickerModel::buttonTitle(false, {lanPreset, QStringLiteral("Auto")}),
              QStringLiteral("Auto \u00B7 GPT-5.5 \u00B7 qwen3:14b"));
}
