/*
 * Drives the models section of the settings window through its widgets and checks what reaches the
 * screen, the registry, the stored settings, the log and the servers. The fixture stores two
 * profiles, makes the second one active and opens the window on that section; a test then clicks
 * or types, lets the event loop run and reads the outcome back. The window works on the fixture's
 * own registry, so a test can change a profile there directly and read what a click made of it.
 * Fake HTTP servers record their requests, which shows who was asked, on what path and with which
 * key.
 */
#include "ModelsPageFixture.h"

#include "services/account/DuziveServerStore.h"
#include "services/ai/AIEndpoints.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "support/FakeModelProviders.h"
#include "views/settings/ModelEditorSheet.h"
#include "views/settings/ModelsSettingsPage.h"
#include "views/settings/StudioSettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <optional>

namespace {

// The active profile is the second one on purpose: a page that simply took the first row as the
// active one would fail here.
class ModelsSettingsPageTest : public ModelsPageFixture {
protected:
    // Both profiles are in the registry before one is made active and before the window is built,
    // so the page opens on a complete list.
    void SetUp() override
    {
        ModelsPageFixture::SetUp();
        // The layout is reset here and again in TearDown, so that one test's choice of folder does
        // not reach the next.
        DuziveInstallLayout::resetForTesting();
        (void)DuziveServerStore::shared();
        (void)StudioPreferences::shared();
        // The tests expect no server to answer at this address.
        first = profileNamed("First", "llama3", "http://127.0.0.1:9");
        // Empty model and address: the row's detail is then just the separator, " · ", with
        // nothing on either side.
        second = profileNamed("Second", "", "");
        registry->setProfiles({first, second});
        registry->setActive(second.id);
        window = std::make_unique<StudioSettingsView>(*registry);
        window->show();
        window->setSection(SettingsSection::models);
    }
    void TearDown() override
    {
        // The window was built on *registry, so it goes before the base fixture takes its own
        // state down.
        window.reset();
        DuziveInstallLayout::resetForTesting();
        ModelsPageFixture::TearDown();
    }

    // The profile exists in memory until a test hands it to the registry. Each call makes a new
    // id, so two profiles with the same texts are still told apart.
    static ModelProfile profileNamed(const QString& name, const QString& model, const QString& url)
    {
        ModelProfile profile;
        profile.id = QUuid::createUuid();
        profile.name = name;
        profile.provider = AIProviderKind::ollama;
        profile.modelID = model;
        profile.baseURL = url;
        return profile;
    }

    // Looked up again on each call, so no pointer is kept across a change of section. The cast
    // gives null when another section's page is showing.
    ModelsSettingsPage* page() const { return qobject_cast<ModelsSettingsPage*>(window->currentPage()); }

    // The rows as the page shows them: name, detail and whether it is marked active.
    struct Shown {
        QString name;
        QString detail;
        bool active;
        // Compares name, detail and mark together, which lets a test compare a whole list of rows
        // in one expectation.
        bool operator==(const Shown&) const = default;
    };
    QList<Shown> rows() const
    {
        QCoreApplication::processEvents(); // rows replaced by a click go once it returned
        QList<Shown> shown;
        // The mark is judged by whether the label exists in the row, not by whether it is visible:
        // a row that merely hid its mark would still count as active.
        for (QWidget* row : page()->profileRows()) {
            shown.append({row->findChild<QLabel*>("ProfileName")->text(), row->findChild<QLabel*>("ProfileDetail")->text(),
                          row->findChild<QLabel*>("ActiveMark") != nullptr});
        }
        return shown;
    }
    // The row is taken by its position in the list as it stands, and must exist. Use the button at
    // once: a click can replace the rows, and the button goes with its row.
    QPushButton* rowButton(int row, const char* name) const
    {
        return page()->profileRows().at(row)->findChild<QPushButton*>(name);
    }

    // Copies of what SetUp stored. Later changes in the registry do not reach them, so their ids
    // and texts remain the starting values to compare with.
    ModelProfile first;
    ModelProfile second;
    std::unique_ptr<StudioSettingsView> window;
};

} // namespace

TEST_F(ModelsSettingsPageTest, RowsListTheProfilesAndUseMovesTheActiveMark)
{
    ASSERT_NE(page(), nullptr);
    EXPECT_NE(page()->frontierCard(), nullptr);
    EXPECT_NE(page()->workbenchCard(), nullptr);
    EXPECT_NE(page()->analyticsCard(), nullptr);
    EXPECT_EQ(rows(), (QList<Shown>{{"First", "llama3 · http://127.0.0.1:9", false}, {"Second", " · ", true}}));

    // One click must change two rows: First gains the mark and Second loses it. Comparing the full
    // list catches a mark that was added but not taken away.
    rowButton(0, "UseProfileButton")->click();
    EXPECT_EQ(rows(), (QList<Shown>{{"First", "llama3 · http://127.0.0.1:9", true}, {"Second", " · ", false}}));
    // Reads the stored setting and not the registry object, so the choice is known to be kept
    // beyond this window.
    EXPECT_EQ(QUuid(ModelRegistry::storedActiveProfileID.value()), first.id);

    // Use on the active row stores again and changes nothing on screen.
    ModelRegistry::storedActiveProfileID.remove();
    // The stored id has just been removed, so isSet() can be true below only if this click wrote
    // it again, although First was active already.
    rowButton(0, "UseProfileButton")->click();
    EXPECT_TRUE(ModelRegistry::storedActiveProfileID.isSet());
    EXPECT_EQ(rows()[0].active, true);
}

TEST_F(ModelsSettingsPageTest, AddThenCancelLeavesTheRegistryAndSaveAppendsTheTemplate)
{
    page()->addButton()->click();
    ModelEditorSheet* sheet = window->editorSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameField()->text(), "New Server");
    EXPECT_EQ(sheet->providerPicker()->currentText(), "OpenAI API (vLLM / Open WebUI / GCP VM)");
    // Just the port and the path are checked; the host name in the template may be any that ends
    // this way.
    EXPECT_TRUE(sheet->baseURLField()->text().contains(".example:8080/v1"));
    EXPECT_EQ(sheet->modelIDField()->text(), "model-name");
    EXPECT_FALSE(sheet->smartRouteSwitch()->isChecked());
    sheet->cancelButton()->click();
    // The sheet closes through the event loop, so the window may still hold it right after the
    // click. The wait makes sure that the next Add opens a new one.
    EXPECT_TRUE(processEventsUntil([&] { return window->editorSheet() == nullptr; }));
    EXPECT_EQ(registry->profiles().size(), 2);

    page()->addButton()->click();
    sheet = window->editorSheet();
    ASSERT_NE(sheet, nullptr);
    // Copied before Save, while the sheet surely exists. Comparing it with the last profile shows
    // both that the values are unchanged and that the profile went to the end of the list.
    const ModelProfile made = sheet->profile();
    sheet->saveButton()->click();
    ASSERT_EQ(registry->profiles().size(), 3);
    EXPECT_EQ(registry->profiles().last(), made);
    EXPECT_EQ(registry->activeProfileID(), second.id); // saving makes nothing active
    EXPECT_EQ(rows().size(), 3);
    // A second registry reads the stored profiles afresh, so a save that changed just the first
    // registry's memory would fail here.
    const ModelRegistry reloaded;
    EXPECT_EQ(reloaded.profiles().size(), 3);
}

TEST_F(ModelsSettingsPageTest, SavingAnEditedProfileKeepsItsPlaceMarkAndHiddenFallback)
{
    // The copy keeps second's id, by which updateProfile() finds the entry to replace. Second is
    // also the active profile, so its mark can be checked after the save.
    ModelProfile edited = second;
    edited.smartRoute = true;
    edited.fallbackURL = "http://127.0.0.1:9/v1";
    edited.fallbackApiKey = "fb-key";
    registry->updateProfile(edited);

    rowButton(1, "EditProfileButton")->click();
    ModelEditorSheet* sheet = window->editorSheet();
    ASSERT_NE(sheet, nullptr);
    // Visibility is asked of the form's rows and not of the fields, so a field's label counts
    // along with it.
    auto* form = sheet->findChild<QFormLayout*>();
    EXPECT_TRUE(form->isRowVisible(sheet->fallbackURLField()));
    // The switch is on when the sheet opens, because the profile has smartRoute set; this click
    // turns it off. The two fallback rows disappear, but their values must still be in the saved
    // profile.
    sheet->smartRouteSwitch()->click();
    EXPECT_FALSE(form->isRowVisible(sheet->fallbackURLField()));
    EXPECT_FALSE(form->isRowVisible(sheet->fallbackApiKeyField()));
    sheet->nameField()->setText("Second, renamed");
    // Nothing reaches the registry before Save.
    EXPECT_EQ(registry->profiles()[1].name, "Second");
    sheet->providerPicker()->setCurrentIndex(2);
    // Qt emits activated() when the user picks an entry, not when code sets the index, so the test
    // emits it to stand for the user's choice.
    Q_EMIT sheet->providerPicker()->activated(2);
    // Return in a text field has to save the sheet just as the Save button does.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);

    EXPECT_TRUE(processEventsUntil([&] { return window->editorSheet() == nullptr; }));
    ASSERT_EQ(registry->profiles().size(), 2);
    const ModelProfile saved = registry->profiles()[1];
    EXPECT_EQ(saved.id, second.id);
    EXPECT_EQ(saved.name, "Second, renamed");
    EXPECT_EQ(saved.provider, AIProviderKind::anthropic);
    EXPECT_FALSE(saved.smartRoute);
    EXPECT_EQ(saved.fallbackURL, "http://127.0.0.1:9/v1");
    EXPECT_EQ(saved.fallbackApiKey, "fb-key");
    // The new provider does not show in the detail: model and address are still empty, so it stays
    // " · ". The row is still second and still active.
    EXPECT_EQ(rows()[1], (Shown{"Second, renamed", " · ", true}));
    // The profile's keys went to the secret store, not the defaults.
    EXPECT_FALSE(defaultsBytes().contains("fb-key"));
}

TEST_F(ModelsSettingsPageTest, TestConnectionTestsTheActiveProfileElseTheFirstAndLogsIt)
{
    FakeHttpServer remote;
    remote.setReply("GET", "/v1/models", FakeModelProviders::openAIModels({"m1", "m2"}));
    // The copy has first's id, so the update below changes the first row and leaves Second active.
    // The first test of the connection therefore must not reach this server.
    ModelProfile keyed = first;
    keyed.provider = AIProviderKind::openAICompatible;
    keyed.baseURL = remote.baseUrl() + "/v1";
    keyed.apiKey = "remote-key";
    registry->updateProfile(keyed);
    // Cleared after the set-up, so that the two tests below account for the "Model test: " entries
    // counted at the end.
    StudioLog::clear();

    // The active profile has no key: nothing answers it.
    page()->testConnectionButton()->click();
    // running() counts the tests under way. The click has to raise it before returning, or this
    // wait would end before the test had begun.
    ASSERT_TRUE(processEventsUntil([&] { return window->connectionTest().running() == 0; }));
    EXPECT_TRUE(page()->connectionLine()->text().startsWith("OK — local tools only"));
    EXPECT_FALSE(page()->connectionLine()->isHidden());
    EXPECT_TRUE(remote.requests().isEmpty());

    // An active id that names no profile: no row is marked, and the first is tested.
    registry->setActiveProfileID(QUuid::createUuid());
    for (const Shown& row : rows())
        EXPECT_FALSE(row.active);
    page()->testConnectionButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return window->connectionTest().running() == 0; }));
    const QString line = page()->connectionLine()->text();
    // An OpenAI-compatible profile with its key: its own server is what is tested.
    EXPECT_EQ(line, "OK — " + remote.baseUrl() + "/v1 (2 models)");
    // The key is sent as a bearer token in the header. The last check of this test makes sure that
    // the same key is not written to the log.
    EXPECT_EQ(remote.requests().first().header("Authorization"), "Bearer remote-key");

    QStringList logged;
    for (const StudioLogEntry& entry : StudioLog::entries()) {
        if (entry.message.startsWith("Model test: "))
            logged << entry.level + " " + entry.message;
    }
    // Index 0 is therefore the second test, which reached the server, and index 1 the first, which
    // did not.
    ASSERT_EQ(logged.size(), 2); // newest first
    EXPECT_EQ(logged[0], "INFO Model test: " + line);
    EXPECT_TRUE(logged[1].startsWith("INFO Model test: OK — local tools only"));
    EXPECT_FALSE(StudioLog::recentText(500).contains("remote-key"));
}

TEST_F(ModelsSettingsPageTest, FetchModelsAsksTheServerInTheFormAndShowsTheCount)
{
    FakeHttpServer server;
    // One fetch: what is typed in the form, what the server replies, and what the sheet must then
    // show. Without a reply the case is about an address that cannot be asked at all.
    struct Case {
        const char* name;
        AIProviderKind provider;
        QString baseURL;
        QString key;
        std::optional<FakeHttpServer::Reply> reply;
        QString path; // where the request must arrive; empty: no request at all
        // An error starts with the address and a colon. When the address is empty that prefix is
        // left out, so the text is just "Bad URL".
        QString expected;
        QStringList models;
    };
    const QString base = server.baseUrl();
    // Each line names the server asked, and what it lists.
    const QList<Case> cases{
        {"ollama", AIProviderKind::ollama, base + "/", {},
         FakeHttpServer::json(R"({"models":[{"name":"qwen:7b"},{"name":"llama3:8b"}]})"), "/api/tags",
         "Found 2 model(s) on " + base + ": llama3:8b, qwen:7b", {"llama3:8b", "qwen:7b"}},
        {"ollama 500", AIProviderKind::ollama, base, {}, FakeHttpServer::json("{}", 500), "/api/tags",
         base + ": Ollama HTTP 500", {}},
        {"openai", AIProviderKind::openAICompatible, base + "/v1", "key-1", FakeModelProviders::openAIModels({"gpt-x"}),
         "/v1/models", "Found 1 model(s) on " + base + "/v1: gpt-x", {"gpt-x"}},
        {"openai without v1", AIProviderKind::openAICompatible, base, {}, FakeModelProviders::openAIModels({}),
         "/v1/models", "Found 0 model(s) on " + base + " — it lists none", {}},
        {"openai 401", AIProviderKind::openAICompatible, base + "/v1", {}, FakeHttpServer::json("{}", 401), "/v1/models",
         base + "/v1: Need API key — Open WebUI → Settings → Account → API key", {}},
        {"openai 500", AIProviderKind::openAICompatible, base + "/v1", "k", FakeHttpServer::json("{}", 500), "/v1/models",
         base + "/v1: OpenAI HTTP 500", {}},
        {"ollama bad url", AIProviderKind::ollama, "::nonsense", {}, std::nullopt, {}, "::nonsense: Bad URL", {}},
        {"openai bad url", AIProviderKind::openAICompatible, "", {}, std::nullopt, {}, "Bad URL", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One server serves the whole table, so its record is emptied to make the count of
        // requests below this case's own.
        server.clearRequests();
        // Both paths get the same reply. A fetch that went to the wrong path would still succeed,
        // and the check of the path below is what tells them apart.
        if (c.reply) {
            server.setReply("GET", "/api/tags", *c.reply);
            server.setReply("GET", "/v1/models", *c.reply);
        }
        // The sheet stands alone here, with a save callback that does nothing, since no case
        // saves.
        ModelEditorSheet sheet(ModelsSettingsPage::newServerTemplate(), [](const ModelProfile&) {});
        // The picker's entries are in the order of AIProviderKind, so the enum value serves as the
        // index.
        sheet.providerPicker()->setCurrentIndex(int(c.provider));
        Q_EMIT sheet.providerPicker()->activated(int(c.provider));
        // Typed and not saved: the fetch asks what the form holds.
        sheet.baseURLField()->setText(c.baseURL);
        sheet.apiKeyField()->setText(c.key);
        bool finished = false;
        QObject::connect(&sheet, &ModelEditorSheet::fetchFinished, [&] { finished = true; });
        sheet.fetchButton()->click();
        // Even an unusable address is reported later, through the event loop, so right after the
        // click this text is what each case shows.
        EXPECT_EQ(sheet.testResult(), "Fetching…");
        ASSERT_TRUE(processEventsUntil([&] { return finished; }));
        EXPECT_EQ(sheet.testResult(), c.expected);
        EXPECT_EQ(sheet.testResultLine()->text(), c.expected);
        EXPECT_EQ(sheet.remoteModels(), c.models);
        if (c.path.isEmpty()) {
            EXPECT_TRUE(server.requests().isEmpty());
            // There is no request to look at, so the checks of path and header are skipped.
            continue;
        }
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].path, c.path);
        // With "key-1" the header is "Bearer key-1"; with an empty key the header must be missing,
        // not a "Bearer " with nothing after it.
        EXPECT_EQ(server.requests()[0].header("Authorization"), c.key.isEmpty() ? QByteArray() : "Bearer " + c.key.toUtf8());
    }
}

TEST_F(ModelsSettingsPageTest, AnthropicListsItsThreeModelsAtOnceAndAFailureKeepsTheLastList)
{
    ModelEditorSheet sheet(ModelsSettingsPage::newServerTemplate(), [](const ModelProfile&) {});
    sheet.providerPicker()->setCurrentIndex(2);
    Q_EMIT sheet.providerPicker()->activated(2);
    // The list for this provider does not come from a server, so an empty address is no error
    // here.
    sheet.baseURLField()->setText("");
    sheet.fetchButton()->click();
    // No request and no waiting.
    EXPECT_EQ(sheet.testResult(), "Found 3 model(s) on Anthropic: claude-3-5-sonnet-latest, claude-3-5-haiku-latest, "
                                  "claude-3-opus-latest");
    EXPECT_EQ(sheet.remoteModels(), ModelEditorSheet::anthropicModels());

    // The template's placeholder Model ID took the first model found; the provider
    // changes nothing else in the form.
    EXPECT_EQ(sheet.profile().modelID, "claude-3-5-sonnet-latest");
    // The Model ID is no longer the placeholder, so changing the provider back must leave it
    // alone.
    sheet.providerPicker()->setCurrentIndex(0);
    Q_EMIT sheet.providerPicker()->activated(0);
    EXPECT_EQ(sheet.profile().modelID, "claude-3-5-sonnet-latest");
    sheet.baseURLField()->setText("http://127.0.0.1:9");
    bool finished = false;
    // Connected after the first fetch, so the flag can report just the second one.
    QObject::connect(&sheet, &ModelEditorSheet::fetchFinished, [&] { finished = true; });
    sheet.fetchButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return finished; }));
    EXPECT_FALSE(sheet.testResult().startsWith("Found")) << sheet.testResult().toStdString();
    EXPECT_FALSE(sheet.testResult().isEmpty());
    // The failed fetch leaves the list of the last good one in place: still the three Anthropic
    // names, although the provider is now Ollama.
    EXPECT_EQ(sheet.remoteModels(), ModelEditorSheet::anthropicModels());
}

namespace {

// The user's flow with two Ollama servers on this machine: a server is added through the
// editor (Fetch fills the Model ID the template left as its placeholder), made active
// with Use, and Test Connection asks that server, not the presets'; the editor's own test
// asks the profile being edited, before it is saved.
TEST_F(ModelsSettingsPageTest, AnAddedServerIsFetchedUsedAndTestedByName)
{
    FakeHttpServer presets;
    presets.setReply("GET", "/api/tags", FakeHttpServer::json(R"({"models":[{"name":"qwen3:14b"}]})"));
    FakeHttpServer mine;
    mine.setReply("GET", "/api/tags", FakeHttpServer::json(R"({"models":[{"name":"gemma-local:2b"}]})"));
    // Both preset ports lead to one fake server, and are stored before the presets are installed.
    // A request that went to a preset instead of the new server would then be recorded there.
    UserDefaults::standard().setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), presets.port());
    UserDefaults::standard().setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), presets.port());
    AIClient::installPresetEndpoints();

    page()->addButton()->click();
    ModelEditorSheet* sheet = window->editorSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->providerPicker()->setCurrentIndex(0);
    Q_EMIT sheet->providerPicker()->activated(0);
    sheet->nameField()->setText("My Gemma");
    sheet->baseURLField()->setText(mine.baseUrl());
    bool fetched = false;
    QObject::connect(sheet, &ModelEditorSheet::fetchFinished, [&] { fetched = true; });
    sheet->fetchButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return fetched; }));
    EXPECT_EQ(sheet->testResult(), "Found 1 model(s) on " + mine.baseUrl() + ": gemma-local:2b");
    EXPECT_EQ(sheet->modelIDField()->text(), "gemma-local:2b");
    // The list of found models is shown once there is something to choose from.
    ASSERT_FALSE(sheet->modelList()->isHidden());
    ASSERT_EQ(sheet->modelList()->count(), 1);
    EXPECT_EQ(sheet->modelList()->item(0)->text(), "gemma-local:2b");

    // The editor's test asks the server in the form, which is not the active profile's.
    bool tested = false;
    QObject::connect(sheet, &ModelEditorSheet::testFinished, [&] { tested = true; });
    sheet->testButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return tested; }));
    // For an Ollama server the line names the model in parentheses; the OpenAI-compatible server
    // tested above got a count of models there.
    EXPECT_EQ(sheet->testResult(), "OK — " + mine.baseUrl() + " (gemma-local:2b)");
    EXPECT_TRUE(presets.requests().isEmpty());

    sheet->saveButton()->click();
    EXPECT_TRUE(processEventsUntil([&] { return window->editorSheet() == nullptr; }));
    ASSERT_EQ(registry->profiles().size(), 3);
    // The new profile was added after First and Second, so its row is number 2.
    rowButton(2, "UseProfileButton")->click();
    EXPECT_EQ(rows()[2], (Shown{"My Gemma", "gemma-local:2b · " + mine.baseUrl(), true}));

    page()->testConnectionButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return window->connectionTest().running() == 0; }));
    EXPECT_EQ(page()->connectionLine()->text(), "OK — " + mine.baseUrl() + " (gemma-local:2b)");
    EXPECT_TRUE(presets.requests().isEmpty());

    // Its server gone: the line names it, and what answers meanwhile.
    const QString mineBase = mine.baseUrl();
    // The server still runs but replies with an error, so the line can quote the HTTP status, 503.
    mine.setReply("GET", "/api/tags", FakeHttpServer::json("{}", 503));
    page()->testConnectionButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return window->connectionTest().running() == 0; }));
    EXPECT_EQ(page()->connectionLine()->text(), "❌ " + mineBase + " did not answer: Ollama HTTP 503 · meanwhile OK — LAN "
                                                     + AIClient::lanOllamaBaseURL() + " (qwen3:14b)");
    // A preset answering in the meantime is just reported; the user's choice of server stays as it
    // was.
    EXPECT_EQ(registry->activeProfile().baseURL, mineBase);
}

} // namespace
