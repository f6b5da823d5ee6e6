// The chat panel names the model that answers: the header's second row and the picker's
// button follow every choice made in the picker, and a remote provider the user switched
// on is a row of the picker like any profile.

#include "ai/OllamaServers.h"
#include "app/EngineViewParts.h"
#include "services/ai/FrontierModelStore.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/AnsweringModel.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/chat/ChatComposer.h"
#include "views/chat/ChatPanelHeader.h"
#include "views/chat/ModelPickerMenu.h"
#include "views/chat/ModelPickerPopover.h"
#include "views/chat/ModelPickerRow.h"
#include "views/common/LineClampedLabel.h"
#include "views/workspace/AgentCenterView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class AnsweringModelPanelTest : public OllamaServersFixture {
protected:
    void SetUp() override
    {
        OllamaServersFixture::SetUp();
        // Every preset's model is loaded on the LAN server, so every row is online.
        QStringList models;
        for (const ModelProfile& preset : ModelProfile::allPresets())
            models << preset.modelID;
        lan.setReply("GET", "/api/tags", tags(models));
        local.setReply("GET", "/api/tags", tags(models));
        prefs = std::make_unique<StudioPreferences>(UserDefaults::standard());
        workspace = std::make_unique<WorkspaceStore>(*prefs, UserDefaults::standard());
        registry = std::make_unique<ModelRegistry>();
        // No switch sends requests past the checked profile (a first launch turns MAX
        // Mode on): what is picked is what is asked.
        registry->setAgentMode(AgentMode::fast);
        savedAuto = StudioPreferences::shared().autoModelRoute();
        for (StudioPreferences* each : {prefs.get(), &StudioPreferences::shared()})
            each->setAutoModelRoute(false);
        engine = std::make_unique<AgentEngine>();
        panel = std::make_unique<AgentCenterView>(EngineViewParts::of(*engine), *workspace, *registry, *prefs);
        panel->resize(1100, 760);
        panel->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !ModelAvailabilityCache::shared().isRefreshing(); }, 10000));
        panel.reset();
        engine.reset();
        registry.reset();
        workspace.reset();
        prefs.reset();
        StudioPreferences::shared().setAutoModelRoute(savedAuto);
        OllamaServersFixture::TearDown();
    }

    ModelPickerMenu& picker() const { return *panel->composer()->modelPicker(); }
    QString header() const { return panel->header()->subtitleLabel()->text(); }

    ModelPickerRow* openAndFind(const QString& name)
    {
        picker().setMenuOpen(true);
        EXPECT_TRUE(QTest::qWaitFor([] { return !ModelAvailabilityCache::shared().isRefreshing(); }, 10000));
        for (ModelPickerRow* row : picker().popover()->rows()) {
            if (row->row().profile.name == name)
                return row;
        }
        return nullptr;
    }

    // Clicks the row and waits until the picker has closed.
    void choose(const QString& name)
    {
        ModelPickerRow* row = openAndFind(name);
        ASSERT_TRUE(row) << name.toStdString();
        row->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picker().isMenuOpen(); }, 10000)) << name.toStdString();
    }

    std::unique_ptr<StudioPreferences> prefs;
    std::unique_ptr<WorkspaceStore> workspace;
    std::unique_ptr<ModelRegistry> registry;
    std::unique_ptr<AgentEngine> engine;
    std::unique_ptr<AgentCenterView> panel;
    bool savedAuto = false;
};

} // namespace

TEST_F(AnsweringModelPanelTest, EveryPickedModelIsTheOneTheHeaderAndTheButtonName)
{
    const QString lanServer = lan.host() + QLatin1Char(':') + QString::number(lan.port());
    for (const ModelProfile& preset : ModelProfile::allPresets()) {
        choose(preset.name);
        EXPECT_EQ(registry->activeProfileID(), preset.id) << preset.name.toStdString();
        // The model and the server asked first, then the gateway it falls back to; the
        // button and the row name the model beside the preset's name.
        const QString route = preset.modelID + " · " + lanServer + " → 127.0.0.1:9";
        EXPECT_EQ(header(), route) << preset.name.toStdString();
        EXPECT_TRUE(picker().title() == preset.name || picker().title() == preset.name + " · " + preset.modelID)
            << picker().title().toStdString();
        EXPECT_TRUE(picker().title().contains(preset.modelID, Qt::CaseInsensitive)) << picker().title().toStdString();
        ModelPickerRow* row = openAndFind(preset.name);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->subtitle(), route + " — Online") << row->subtitle().toStdString();
        picker().setMenuOpen(false);
    }
    choose(ModelProfile::gpt55().name);
    EXPECT_FALSE(header().contains("Remote")) << "GPT-5.5 runs qwen3:14b on the LAN server";
    EXPECT_EQ(picker().title(), ModelProfile::gpt55().name + " · " + ModelProfile::gpt55().modelID);

    // MAX Mode sends requests to the fast preset instead: both say so, naming its model
    // and server.
    registry->setAgentMode(AgentMode::max);
    const ModelProfile fast = ModelProfile::composerFast();
    EXPECT_EQ(header(), "MAX Mode → " + fast.name + ": " + fast.modelID + " · " + lanServer + " → 127.0.0.1:9");
    EXPECT_EQ(picker().title(), "MAX · " + fast.name + " · " + fast.modelID);
}

TEST_F(AnsweringModelPanelTest, ASwitchedOnRemoteProviderIsInThePickerAndAnswersFirst)
{
    choose(ModelProfile::gpt55().name);
    const QString localLine = header();

    FrontierModelStore::Settings::provider.set(QStringLiteral("groq"));
    FrontierModelStore::setApiKey(QStringLiteral("gsk-test"));
    FrontierModelStore::Settings::enabled.set(true);
    const QString remoteName = FrontierProviders::displayName(FrontierProvider::groq) + " · "
        + FrontierModelStore::model();
    EXPECT_EQ(header(), "Frontier: " + remoteName);
    EXPECT_EQ(picker().title(), FrontierModelStore::model());
    ModelPickerRow* remote = openAndFind(remoteName);
    ASSERT_TRUE(remote);
    EXPECT_EQ(picker().popover()->rows().first(), remote) << "listed first: it answers before any profile";
    EXPECT_TRUE(remote->row().selected);
    EXPECT_EQ(remote->subtitle(), "Frontier · answers first");
    for (ModelPickerRow* row : picker().popover()->rows())
        EXPECT_EQ(row->row().selected, row == remote) << row->row().profile.name.toStdString();
    picker().setMenuOpen(false);

    // Choosing a profile makes it answer: the remote provider is switched off, and stays
    // in the list to be chosen again.
    choose(ModelProfile::gpt55().name);
    EXPECT_FALSE(FrontierModelStore::enabled());
    EXPECT_EQ(header(), localLine);
    EXPECT_EQ(picker().title(), ModelProfile::gpt55().name + " · " + ModelProfile::gpt55().modelID);
    remote = openAndFind(remoteName);
    ASSERT_TRUE(remote);
    EXPECT_FALSE(remote->row().selected);
    EXPECT_EQ(remote->subtitle(), "Off · choose to answer with it");
    remote->click();
    EXPECT_TRUE(FrontierModelStore::enabled());
    EXPECT_FALSE(picker().isMenuOpen());
    EXPECT_EQ(header(), "Frontier: " + remoteName);
}

// A key that an earlier version left in the defaults moves to the secret store when it
// is first read, which the panel does while it is built.
TEST_F(AnsweringModelPanelTest, AKeyLeftInTheDefaultsIsReadOnceAndNamed)
{
    panel.reset();
    FrontierModelStore::Settings::provider.set(QStringLiteral("groq"));
    FrontierModelStore::Settings::plainApiKey.set(QStringLiteral("gsk-left-in-defaults"));
    FrontierModelStore::Settings::enabled.set(true);
    panel = std::make_unique<AgentCenterView>(EngineViewParts::of(*engine), *workspace, *registry, *prefs);
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(FrontierModelStore::Settings::plainApiKey.isSet());
    EXPECT_EQ(header(), "Frontier: " + FrontierProviders::displayName(FrontierProvider::groq) + " · "
                            + FrontierModelStore::model());
}
