/*
 * Runs the settings self-test from its page and drives the media, beta and docs pages, with fake
 * servers where a page needs one. Each page is mostly built directly, without the settings window,
 * on the session, connection test or registry it works with. Clicks and key presses start the
 * work, processEventsUntil() waits for what ends later, and the outcome is read from the widgets,
 * the stored settings, the secret store or the servers' recorded requests. Several of these stores
 * are shared by the whole process, so a test that depends on their contents puts them in a known
 * state before it starts.
 */
#include "SelfTestEnvironment.h"

#include "platform/PlatformPaths.h"
#include "platform/SecretStore.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/chat/GeminiVisionService.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/media/MediaApiKeys.h"
#include "services/media/MediaCheckpoint.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"
#include "services/resources/ResourceSettings.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedDialogs.h"
#include "views/settings/BetaSettingsPage.h"
#include "views/settings/DocsSettingsPage.h"
#include "views/settings/MediaSettingsPage.h"
#include "views/settings/SettingsConnectionTest.h"
#include "views/settings/SettingsDocPages.h"
#include "views/settings/SettingsStepper.h"
#include "views/settings/SettingsTestSession.h"
#include "views/settings/SettingsToggleRow.h"
#include "views/settings/StudioSettingsView.h"
#include "views/settings/TestsSettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Flushes first, so that settings still waiting to be written are in the file. The raw bytes show
// a text wherever it stands, under whatever name; a file that cannot be opened gives an empty
// array.
QByteArray defaultsFileBytes()
{
    UserDefaults::standard().flush();
    QFile file(UserDefaults::standard().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts runs by the exact message in the log. The log is emptied in SetUp and not between runs,
// so the count is 1 after the first run and 2 after the second.
int startedRuns()
{
    int count = 0;
    for (const StudioLogEntry& entry : StudioLog::entries())
        count += entry.message == QLatin1String("Settings test suite started") ? 1 : 0;
    return count;
}

// Depends on the order in which the row creates its labels, and needs at least two of them.
QString rowName(QWidget* row)
{
    return row->findChildren<QLabel*>().at(1)->text(); // the mark, then the name
}

// Runs the self-test with a PATH that lacks sshpass, so the results do not depend on whether this
// machine has it.
class RunTestsPageTest : public SelfTestEnvironment {
protected:
    // Must be declared before path, which is initialised from it. Members go in reverse order, so
    // the changed PATH ends before the folder it names is removed.
    PathWithout withoutSshpass{QStringLiteral("sshpass")};
    EnvironmentScope path{"PATH", withoutSshpass.path()};
};

} // namespace

TEST_F(RunTestsPageTest, TheScratchProjectsNeverBecomeTheUsersProjects)
{
    // The user's own project, active in the canvas and listed in Projects, and a record
    // that a self-test of an earlier version left in the sub-project list.
    const QString mine = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Mine");
    // A real file, so that the project is also found when the lists are checked against the disk.
    writeTestFile(mine + QStringLiteral("/index.html"), "<html></html>");
    SubProjectStore& subProjects = SubProjectStore::shared();
    // The shared store may hold entries of an earlier test, so both the list and the active entry
    // are emptied before Mine is recorded. The record() call then makes Mine active, which is
    // confirmed before the run.
    subProjects.setSubProjects({});
    subProjects.setActiveSubProject(std::nullopt);
    subProjects.record(QStringLiteral("Mine"), mine, QStringLiteral("html_site"));
    ProjectRegistry::shared().setProjects({});
    ProjectRegistry::shared().record(QStringLiteral("Mine"), mine, QStringLiteral("html_site"), true);
    const QString leftOver = ProjectDiscovery::settingsTestScratchFolder() + QStringLiteral("/TestSketch");
    ASSERT_TRUE(QDir().mkpath(leftOver));
    // Put in through setSubProjects() and not record(), because record() would make TestSketch the
    // active sub-project in place of Mine.
    subProjects.setSubProjects(QList<SubProjectEntry>{{QStringLiteral("TestSketch"), leftOver,
                                                       QStringLiteral("arduino"), QDateTime::currentDateTimeUtc()}}
                               + subProjects.subProjects());
    const std::optional<SubProjectEntry> activeBefore = subProjects.activeSubProject();
    ASSERT_TRUE(activeBefore && activeBefore->path == mine);

    SettingsTestSession session(*registry);
    TestsSettingsPage page(session);
    QTest::mouseClick(page.runButton(), Qt::LeftButton);
    // A full run has many steps, so it is given a minute.
    ASSERT_TRUE(processEventsUntil([&] { return !session.isTesting(); }, std::chrono::seconds(60)));
    // The scaffolds' records are handed to the main thread; let them arrive.
    QCoreApplication::processEvents();

    // A name that is not among the results counts as not passed, so a step that was dropped or
    // renamed fails the test too.
    const auto rowPassed = [&](const QString& name) {
        for (const SettingsTestRunner::Result& row : session.results()) {
            if (row.name == name)
                return row.passed;
        }
        return false;
    };
    EXPECT_TRUE(rowPassed(QStringLiteral("Arduino scaffold")));
    EXPECT_TRUE(rowPassed(QStringLiteral("Web browser scaffold")));
    // Shows that the scaffolds really wrote to the scratch folder. Without this, the lists below
    // could be free of scratch projects simply because none was made.
    EXPECT_TRUE(QFileInfo(ProjectDiscovery::settingsTestScratchFolder() + QStringLiteral("/TestAPI")).isDir());

    ASSERT_TRUE(subProjects.activeSubProject().has_value());
    EXPECT_EQ(subProjects.activeSubProject()->path, mine) << "the canvas keeps acting on the user's project";
    // Read again before the check, so that the refresh cannot bring a scratch project back. The
    // TestSketch record put in above must be gone as well.
    subProjects.refreshFromDisk();
    for (const SubProjectEntry& entry : subProjects.subProjects())
        EXPECT_FALSE(ProjectDiscovery::isSettingsTestScratch(entry.path)) << entry.path.toStdString();
    for (const ScaffoldedProject& project : ProjectRegistry::shared().projects())
        EXPECT_FALSE(ProjectDiscovery::isSettingsTestScratch(project.path)) << project.path.toStdString();
    ProjectRegistry::shared().refresh();
    QStringList listed;
    for (const ScaffoldedProject& project : ProjectRegistry::shared().visibleProjects())
        listed << project.name;
    // The exact list is compared: Mine must still be there, once, with nothing beside it.
    EXPECT_EQ(listed, QStringList{QStringLiteral("Mine")});
}

TEST_F(RunTestsPageTest, OneRunAtATimeAndRowsAppearAsStepsFinish)
{
    SettingsTestSession session(*registry);
    TestsSettingsPage page(session);
    QPushButton* button = page.runButton();
    EXPECT_EQ(button->text(), "Run All Tests");

    // Two quick presses: the second finds the button disabled, and the session refuses too.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    // Calls the session directly, past the disabled button, so the refusal is known to be the
    // session's own.
    EXPECT_FALSE(session.start());
    EXPECT_EQ(button->text(), "Testing…");
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return !session.isTesting(); }, std::chrono::seconds(60)));
    // Two presses and one direct call came to a single start.
    EXPECT_EQ(startedRuns(), 1);
    EXPECT_EQ(button->text(), "Run All Tests");
    EXPECT_TRUE(button->isEnabled());
    // Kept from the first run, for its number of rows and for the ids that the next run must not
    // repeat.
    const QList<SettingsTestRunner::Result> first = session.results();
    ASSERT_EQ(page.rows().size(), first.size());
    EXPECT_EQ(rowName(page.rows().first()), "Preferences load");
    EXPECT_EQ(rowName(page.rows().last()), "App error log");

    // The next run, with the SD WebUI server slow on the check's own request: the window
    // keeps answering and shows the rows finished so far, the old ones gone.
    media.enqueue("GET", "/sdapi/v1/sd-models", FakeHttpServer::json(R"([{"title": "a"}])"));
    FakeHttpServer::Reply slow = FakeHttpServer::json(R"([{"title": "a"}])");
    // A held reply is not sent until releaseHeld(), so the run stays at this step for as long as
    // the test needs.
    slow.held = true;
    media.enqueue("GET", "/sdapi/v1/sd-models", slow);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(session.isTesting());
    // The first rows are there as soon as the click returns.
    ASSERT_FALSE(session.results().isEmpty());
    // The names are the same in both runs, so the id is what shows that this row belongs to the
    // new one.
    EXPECT_NE(session.results().first().id, first.first().id);
    EXPECT_EQ(page.rows().size(), session.results().size());

    // Two requests came from the first run and two from this one; the fourth is the held one, so
    // the run is now waiting for its reply.
    ASSERT_TRUE(processEventsUntil([&] { return media.requests("GET", "/sdapi/v1/sd-models").size() == 4; },
                                   std::chrono::seconds(60)));
    bool timerFired = false;
    // A timer of zero fires when the event loop next turns. If the check blocked the main thread,
    // it would not fire while the reply is held.
    QTimer::singleShot(0, [&] { timerFired = true; });
    EXPECT_TRUE(processEventsUntil([&] { return timerFired; }));
    EXPECT_TRUE(session.isTesting());
    // The last finished step is the one before the held check, whose own row must not appear until
    // it has a result.
    EXPECT_EQ(rowName(page.rows().last()), "Project memory");

    media.releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return !session.isTesting(); }, std::chrono::seconds(30)));
    EXPECT_EQ(startedRuns(), 2);
    // The slow step came through with no row lost or doubled compared with the first run.
    EXPECT_EQ(page.rows().size(), first.size());
    EXPECT_EQ(rowName(page.rows().last()), "App error log");
}

namespace {

// The connection test belongs to the fixture, so it outlives the pages that the tests create on
// it, and a test can open a second page on the same one.
class MediaSettingsPageTest : public SelfTestEnvironment {
protected:
    SettingsConnectionTest connectionTest;
};

} // namespace

TEST_F(MediaSettingsPageTest, PickerWritesOnlyWhenChanged)
{
    MediaSettingsPage page(connectionTest);
    QComboBox* picker = page.checkpointPicker();
    // Nothing is stored yet, so this is the default choice.
    EXPECT_EQ(picker->currentData().toString(), "sd15");
    EXPECT_FALSE(MediaCheckpointSettings::activeCheckpointID.isSet()); // opening writes nothing

    // Category heads first, then their presets as "name (tag)".
    EXPECT_EQ(picker->itemText(0), "Anime & Stylized");
    EXPECT_EQ(picker->itemText(1).trimmed(), "Pony Diffusion V6 XL (SDXL)");
    // Row 4 is the next head, so rows 1 to 3 belong to the first category.
    EXPECT_EQ(picker->itemText(4), "Photorealistic");
    // Found by the id in the item's data, as the text shown is a name and a tag.
    const int pony = picker->findData(QStringLiteral("pony_v7"));
    ASSERT_GE(pony, 0);
    // No activated() signal is emitted here, so the change of index alone has to store the choice.
    picker->setCurrentIndex(pony);
    EXPECT_EQ(MediaCheckpointSettings::activeCheckpointID.stored(), std::optional<QString>(QStringLiteral("pony_v7")));

    // The file names stand in ordinary labels without names of their own, so the text is searched
    // for among the page's labels.
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    const bool listed = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("Juggernaut XL → juggernautXL_v9RdphotoLightning.safetensors");
    });
    EXPECT_TRUE(listed);
}

TEST_F(MediaSettingsPageTest, DimmedSwitchesKeepTheirStoredValues)
{
    namespace GPU = GPUComputePolicy::Settings;
    // Both governing switches start off: preferGPU dims the force switch and gpuQuietWhenIdle dims
    // the minutes. The values beneath them, true and 7, are there to be kept.
    GPU::preferGPU.set(false);
    GPU::forceGPU.set(true);
    GPU::gpuQuietWhenIdle.set(false);
    GPU::gpuIdleMinutes.set(7);
    MediaSettingsPage page(connectionTest);

    EXPECT_FALSE(page.forceGPUToggle()->toggle()->isEnabled());
    EXPECT_DOUBLE_EQ(page.forceGPUOpacity(), 0.55);
    // Dimmed and disabled, it still shows the stored value and not an "off" that the user did not
    // choose.
    EXPECT_TRUE(page.forceGPUToggle()->isChecked());
    EXPECT_FALSE(page.idleStepper()->isEnabled());
    EXPECT_DOUBLE_EQ(page.idleStepperOpacity(), 0.55);
    EXPECT_EQ(page.idleStepper()->value(), 7);

    // Turning the governing switches on undims; nothing stored changed meanwhile.
    page.findChild<SettingsToggleRow*>("PreferGpuToggle")->toggle()->click();
    page.findChild<SettingsToggleRow*>("QuietWhenIdleToggle")->toggle()->click();
    EXPECT_TRUE(page.forceGPUToggle()->toggle()->isEnabled());
    EXPECT_DOUBLE_EQ(page.forceGPUOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(page.idleStepperOpacity(), 1.0);
    // Compared with the stored values, not just the widgets, so a write made while the controls
    // were dimmed would be noticed.
    EXPECT_EQ(GPU::forceGPU.stored(), std::optional<bool>(true));
    EXPECT_EQ(GPU::gpuIdleMinutes.stored(), std::optional<qint64>(7));

    // The stepper stops at 1 and 15 minutes.
    for (int i = 0; i < 20; ++i)
        page.idleStepper()->stepUp();
    // Twenty steps from 7 run well past the upper end, so the extra ones must have no effect on
    // what is stored.
    EXPECT_EQ(GPU::gpuIdleMinutes.stored(), std::optional<qint64>(15));
    // Goes down from 15, which is fewer than twenty steps above the lower end, so this reaches the
    // limit of 1 as well.
    for (int i = 0; i < 20; ++i)
        page.idleStepper()->stepDown();
    EXPECT_EQ(GPU::gpuIdleMinutes.stored(), std::optional<qint64>(1));
}

TEST_F(MediaSettingsPageTest, ForceGpuShowsWhatThePolicyApplies)
{
    namespace GPU = GPUComputePolicy::Settings;
    MediaSettingsPage page(connectionTest);
    // Never written: the policy follows the GPU-only switch, which is on when absent.
    EXPECT_TRUE(page.forceGPUToggle()->isChecked());
    EXPECT_TRUE(page.findChild<QLabel*>("GpuPolicyStatus")->text().contains("force on"));
    // On until now without being stored, so this first click stores false.
    page.findChild<SettingsToggleRow*>("GpuOnlyToggle")->toggle()->click();
    EXPECT_EQ(GPU::gpuOnly.stored(), std::optional<bool>(false));
    EXPECT_FALSE(page.forceGPUToggle()->isChecked());
    // The force switch changed on screen because it follows the GPU-only one; the page must not
    // store that derived value as if the user had chosen it.
    EXPECT_FALSE(GPU::forceGPU.isSet());
}

TEST_F(MediaSettingsPageTest, CpuCapCaption)
{
    struct Case {
        std::optional<double> stored;
        int shown;
    };
    // A fraction is cut off and not rounded: 37.9 shows 37. Unset, zero, negative, infinite,
    // not-a-number and far too large values fall back to 5.
    const Case cases[] = {{std::nullopt, 5}, {0.0, 5}, {-3.0, 5}, {37.9, 37}, {80.0, 80},
                          {std::numeric_limits<double>::infinity(), 5}, {std::numeric_limits<double>::quiet_NaN(), 5},
                          {1e12, 5}};
    for (const Case& c : cases) {
        if (c.stored)
            ResourceSettings::agentCpuCapPercent.set(*c.stored);
        else
            ResourceSettings::agentCpuCapPercent.remove();
        // The caption is read from the setting on each call, without a page, so the cases can
        // follow one another directly.
        EXPECT_EQ(MediaSettingsPage::cpuCapCaption(),
                  QStringLiteral("Queues when GPU is busy; throttles if agent CPU > ") + QString::number(c.shown)
                      + QStringLiteral("%."));
    }
}

TEST_F(MediaSettingsPageTest, MediaTestShowsOneLinePerReportRow)
{
    // Replaces the fake server's address from SetUp with one where nothing answers, for both kinds
    // of server.
    MediaConfig::sdWebUIURLSetting.set(QStringLiteral("http://127.0.0.1:9"));
    MediaConfig::comfyUIURLSetting.set(QStringLiteral("http://127.0.0.1:9"));
    MediaSettingsPage page(connectionTest);
    // The page itself is not shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the text would appear if the page were.
    EXPECT_FALSE(page.resultText()->isVisibleTo(&page));
    page.testButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !connectionTest.text().isEmpty(); }, std::chrono::seconds(30)));
    const QStringList lines = page.resultText()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3); // the presets, the SD WebUI server, ComfyUI
    // Just the start is compared, as this row goes on after the name of the chosen checkpoint.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("✓ Media presets (7 checkpoints): Stable Diffusion 1.5")));
    // The line names the address that was tried, while the advice names the LAN host with its
    // usual port. A missing server is marked ○, not as a failure.
    EXPECT_EQ(lines[1], QStringLiteral("○ SD WebUI server: Not reachable at http://127.0.0.1:9 — install SD WebUI on ")
                            + lan.host() + QStringLiteral(":7860"));
    EXPECT_EQ(lines[2], QStringLiteral("○ ComfyUI server: Not reachable at http://127.0.0.1:9 — optional"));
    EXPECT_TRUE(page.resultText()->isVisibleTo(&page));

    // A connection test of another section replaces it.
    connectionTest.setText(QStringLiteral("OK — LAN"));
    EXPECT_EQ(page.resultText()->text(), "OK — LAN");
}

TEST_F(MediaSettingsPageTest, KeysGoToTheSecretStoreNeverTheDefaults)
{
    MediaSettingsPage page(connectionTest);
    const struct {
        const char* field;
        const char* typed;
    } fields[] = {{"GeminiApiKeyField", "gem-secret-1"}, {"ElevenLabsApiKeyField", "eleven-secret-2"},
                  {"MeshyApiKeyField", "meshy-secret-3"}};
    for (const auto& f : fields) {
        QLineEdit* field = page.field(QString::fromLatin1(f.field));
        ASSERT_NE(field, nullptr) << f.field;
        // The keys must not be readable on screen as they are typed.
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field, QString::fromLatin1(f.typed));
    }
    // The keys are stored in the background, so the test waits for the complete text of the one
    // typed last and takes the two typed before it to be stored by then.
    ASSERT_TRUE(processEventsUntil([] {
        return SecretStore::shared().read("DUZIVE", MediaApiKeys::kMeshyApiKey).value() == QStringLiteral("meshy-secret-3");
    }));
    EXPECT_EQ(SecretStore::shared().read("DUZIVE", GeminiVisionService::kApiKeyAccount).value(), QStringLiteral("gem-secret-1"));
    EXPECT_EQ(SecretStore::shared().read("DUZIVE", MediaApiKeys::kElevenLabsApiKey).value(), QStringLiteral("eleven-secret-2"));
    // The X is added to the voice id already in the field. The id is no secret and is read back as
    // an ordinary setting.
    QTest::keyClicks(page.field("ElevenLabsVoiceField"), QStringLiteral("X"));
    EXPECT_EQ(MediaConfig::elevenLabsVoiceId(), "45p21Ojl7AiiUv2gmOBUX");

    const QByteArray stored = defaultsFileBytes();
    // Looks for the typed texts and for the names of the settings, so that not even an empty entry
    // for a key may remain in the file.
    for (const char* text : {"gem-secret", "eleven-secret", "meshy-secret", "ai.geminiApiKey", "media.elevenLabsApiKey",
                             "media.meshyApiKey"})
        EXPECT_FALSE(stored.contains(text)) << text;

    // Clearing the Gemini field leaves no key.
    page.field("GeminiApiKeyField")->selectAll();
    QTest::keyClick(page.field("GeminiApiKeyField"), Qt::Key_Delete);
    // The entry must be gone from the store; an empty key kept under the name would not count as
    // not found.
    ASSERT_TRUE(processEventsUntil(
        [] { return SecretStore::shared().read("DUZIVE", GeminiVisionService::kApiKeyAccount).isNotFound(); }));

    // A page opened later shows the stored key.
    MediaSettingsPage again(connectionTest);
    // The key is read in the background too, so the field of a new page fills a little after it
    // opens.
    EXPECT_TRUE(processEventsUntil([&] { return again.field("MeshyApiKeyField")->text() == "meshy-secret-3"; }));
}

TEST_F(MediaSettingsPageTest, AKeyLeftInTheDefaultsMovesToTheSecretStore)
{
    // Written before the page is built, because opening the page is what moves the key.
    UserDefaults::standard().setString(QLatin1String(MediaApiKeys::kElevenLabsApiKey), QStringLiteral("old-plain-key"));
    MediaSettingsPage page(connectionTest);
    EXPECT_TRUE(processEventsUntil([&] { return page.field("ElevenLabsApiKeyField")->text() == "old-plain-key"; }));
    // Checked right after the field has filled: by then the plain copy must be gone, and the key
    // must not be kept in both places.
    EXPECT_FALSE(UserDefaults::standard().contains(QLatin1String(MediaApiKeys::kElevenLabsApiKey)));
    ASSERT_TRUE(processEventsUntil([] {
        return SecretStore::shared().read("DUZIVE", MediaApiKeys::kElevenLabsApiKey).value() == QStringLiteral("old-plain-key");
    }));
}

namespace {

// Refers to the registry shared by the process, the same one that is handed to the page.
class BetaSettingsPageTest : public TestHomeFixture {
protected:
    ProjectRegistry& projects = ProjectRegistry::shared();
};

} // namespace

TEST_F(BetaSettingsPageTest, DiscoveryToggleEmptiesAndStoresOrRefreshes)
{
    DuziveInstallLayout::resetForTesting();
    // A folder with an index.html counts as a project, so discovery has something to find. It is
    // not recorded, so it can be listed only by being found.
    writeTestFile(DuziveInstallLayout::projectsRoot() + QStringLiteral("/Notes/index.html"), "<html></html>");
    BetaSettingsPage page(projects);
    // Never written: paused, so the list is off.
    EXPECT_FALSE(page.discoveryToggle()->isChecked());
    EXPECT_EQ(page.installLine()->text(), QStringLiteral("Install: ") + PlatformPaths::home() + QStringLiteral("/DUZIVE"));
    EXPECT_EQ(page.projectsLine()->text(),
              QStringLiteral("Projects: ") + PlatformPaths::home() + QStringLiteral("/DUZIVE/Projects"));

    page.discoveryToggle()->toggle()->click();
    // The switch and the setting are opposites: discovery on is stored as paused = false.
    EXPECT_EQ(ProjectDiscovery::discoveryPaused.stored(), std::optional<bool>(false));
    const auto listed = [&] {
        return std::any_of(projects.projects().begin(), projects.projects().end(),
                           [](const ScaffoldedProject& p) { return p.name == QLatin1String("Notes"); });
    };
    // Turning discovery on starts a search that ends later, whereas turning it off below must
    // empty the list by the time the click returns.
    EXPECT_TRUE(processEventsUntil(listed));

    page.discoveryToggle()->toggle()->click();
    EXPECT_EQ(ProjectDiscovery::discoveryPaused.stored(), std::optional<bool>(true));
    EXPECT_TRUE(projects.projects().isEmpty());
    // A fresh registry loads what was stored, so the empty list is known to have been saved and
    // would not return at the next start.
    ProjectRegistry reread;
    reread.load();
    EXPECT_TRUE(reread.projects().isEmpty());
}

TEST_F(BetaSettingsPageTest, ACancelledLocationChoiceKeepsTheLayout)
{
    ScriptedDialogs::Scope dialogs;
    // No folder as the answer stands for a user who cancels the dialog.
    dialogs->answerOpenFolder(std::nullopt);
    DuziveInstallLayout::resetForTesting();
    BetaSettingsPage page(projects);
    page.changeLocationButton()->click();
    // Disabled while the dialog is open, so a second one cannot be started; it comes back once the
    // answer is in, even a cancelled one.
    EXPECT_FALSE(page.changeLocationButton()->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return page.changeLocationButton()->isEnabled(); }));
    // Still empty, so cancelling did not settle on the default folder as if it had been chosen.
    EXPECT_FALSE(DuziveInstallLayout::cached().has_value());
    EXPECT_EQ(page.installLine()->text(), QStringLiteral("Install: ") + PlatformPaths::home() + QStringLiteral("/DUZIVE"));

    page.migrateButton()->click();
    // The approval is stored by the time the click returns, while the button stays off until the
    // work that follows has ended.
    EXPECT_EQ(DuziveInstallLayout::legacyMigrationApproved.stored(), std::optional<bool>(true));
    ASSERT_TRUE(processEventsUntil([&] { return page.migrateButton()->isEnabled(); }));
}

TEST(DocsSettingsPageTest, SevenPagesWithInlineMarkdownStyled)
{
    // There is no fixture here, so the test makes its own home folder.
    TestHome home;
    QStringList titles;
    for (const SettingsDocPages::Page& doc : SettingsDocPages::pages()) {
        titles << doc.title;
        // The heading on the first line is what the page later shows in large type.
        EXPECT_TRUE(doc.body.startsWith(QStringLiteral("# "))) << doc.id.toStdString();
    }
    EXPECT_EQ(titles, QStringList({"Welcome", "Agent", "Models", "Tools", "Browser", "SSH & Deploy", "duzive.app Clone"}));

    QString chosen;
    // The callback receives the id of a chosen page, which lets the owner remember it.
    DocsSettingsPage page(QStringLiteral("welcome"), [&](const QString& id) { chosen = id; });
    EXPECT_EQ(page.pageList()->count(), 7);
    EXPECT_EQ(page.pageList()->currentItem()->text(), "Welcome");
    EXPECT_TRUE(page.bodyLabel()->text().contains("large\">DUZIVE Studio Documentation</span>"));

    page.pageList()->setCurrentRow(3);
    // Rows count from 0, so row 3 is the fourth title, Tools, and the callback gets its id and not
    // its title.
    EXPECT_EQ(chosen, "tools");
    const QString tools = page.bodyLabel()->text();
    EXPECT_TRUE(tools.contains("| <code>create_directory</code> | make folders |")); // table lines as written
    EXPECT_TRUE(tools.contains("font-size:large\">Tools</span><br>"));
    EXPECT_FALSE(tools.contains("# "));

    // An id that names no page leaves the text empty instead of falling back to the first page.
    DocsSettingsPage unknown(QStringLiteral("nothing"), {});
    EXPECT_TRUE(unknown.bodyLabel()->text().isEmpty());
}

TEST(DocsSettingsPageTest, InlineMarkdown)
{
    struct Case {
        const char* markdown;
        const char* html;
    };
    // Inside a code span the text is escaped and its ** stays as typed; outside, ** becomes bold,
    // and one left open is closed at the end. A line break becomes <br>, so a heading ends with
    // its own line.
    const Case cases[] = {
        {"**Fast**: 12 steps", "<b>Fast</b>: 12 steps"},
        {"run `a <b> & **c**`", "run <code>a &lt;b&gt; &amp; **c**</code>"},
        {"## Modes\n- item", "<span style=\"font-weight:600; font-size:large\">Modes</span><br>- item"},
        {"# Title", "<span style=\"font-weight:600; font-size:large\">Title</span>"},
        // Not headings: marks without a space, four marks, a mark inside a line or a code span.
        {"#tag and #### four\na # b `# c`", "#tag and #### four<br>a # b <code># c</code>"},
        {"open **bold", "open <b>bold</b>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsDocPages::inlineMarkdownHtml(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.html)) << c.markdown;
}

TEST_F(RunTestsPageTest, TheWindowKeepsItsPagesStateAcrossSections)
{
    StudioSettingsView view(*registry);
    view.setSection(SettingsSection::docs);
    // Row 5 is "SSH & Deploy". It is chosen in the list as a user would, so the window has to
    // learn of it from the page.
    view.currentPage()->findChild<QListWidget*>("DocPageList")->setCurrentRow(5);
    view.setSection(SettingsSection::tests);
    EXPECT_NE(qobject_cast<TestsSettingsPage*>(view.currentPage()), nullptr);
    view.setSection(SettingsSection::docs);
    // The choice is kept by the window and not by the page, so it survives the visit to another
    // section.
    EXPECT_EQ(view.docPage(), "ssh");
    // The list is looked up again, because the page may have been built anew on returning to the
    // section.
    EXPECT_EQ(view.currentPage()->findChild<QListWidget*>("DocPageList")->currentItem()->text(), "SSH & Deploy");
    view.setSection(SettingsSection::media);
    EXPECT_NE(qobject_cast<MediaSettingsPage*>(view.currentPage()), nullptr);
    view.setSection(SettingsSection::beta);
    EXPECT_NE(qobject_cast<BetaSettingsPage*>(view.currentPage()), nullptr);
}
