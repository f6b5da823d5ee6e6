#include "platform/UserDefaults.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/foundation/AgentSandbox.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioSettings.h"
#include "services/prompts/AppConfig.h"
#include "services/understanding/MasterTaskJobIntentReader.h"
#include "support/ScopedService.h"
#include "support/TestHome.h"
#include "prompts/SystemPromptFixtures.h"

#include <QDir>
#include <QFile>

namespace {

class AppConfigTest : public TestHomeFixture {
protected:
    // The job parser reads the intent through request understanding, as in the application.
    ScopedService<JobIntentReader> jobIntents{std::make_shared<MasterTaskJobIntentReader>()};

    void SetUp() override
    {
        LocalOllamaStore::Settings::aiDirectBuild.set(false);
    }

    // The prompt with this test's temporary folder written as {ROOT} and the sandbox's
    // block (which says what this machine's sandbox allows) as {SANDBOX}, so that the
    // fixtures hold no machine's paths or kernel.
    QString portable(const QString& prompt) const
    {
        QString text = prompt;
        return text.replace(AgentSandbox::systemPromptBlock(), QStringLiteral("{SANDBOX}"))
            .replace(testHome.root(), QStringLiteral("{ROOT}"));
    }

    // Compares whole; with DUZIVE_WRITE_PROMPT_FIXTURES set to a folder, also writes
    // what was built there, for review when a block changes on purpose.
    void expectFixture(const QString& prompt, const char* fixture, const char* name)
    {
        const QString actual = portable(prompt);
        const QByteArray outDir = qgetenv("DUZIVE_WRITE_PROMPT_FIXTURES");
        if (!outDir.isEmpty()) {
            QFile out(QString::fromLocal8Bit(outDir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".txt"));
            if (out.open(QIODevice::WriteOnly))
                out.write(actual.toUtf8());
        }
        EXPECT_EQ(actual.toStdString(), std::string(fixture));
    }
};

TEST_F(AppConfigTest, FastModeWithoutProjectOrTask)
{
    StudioSettings::strictObedience.set(true); // fast mode never has the strict block
    expectFixture(AppConfig::systemPrompt(AgentMode::fast, std::nullopt, std::nullopt),
                  SystemPromptFixtures::kFastNoProject, "fast-no-project");
}

TEST_F(AppConfigTest, MaxModeCodeEditOfAnOpenProjectWithRules)
{
    const QString project = DuziveInstallLayout::projectsRoot() + QStringLiteral("/MyVoiceRecorder");
    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/Sources/ContentView.swift"), "//"));
    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/Sources/Services/RecordingEngine.swift"), "//"));
    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/.derozu/rules/style.md"), "Use tabs."));
    // The request names Xcode first; the launch line still comes first. (A "when" in the
    // middle would make it a question, and so casual chat.)
    const QString task =
        QStringLiteral("add a mic volume bar in the app, open in xcode and open the app once finished");
    expectFixture(AppConfig::systemPrompt(AgentMode::max, project, task), SystemPromptFixtures::kMaxCodeEdit,
                  "max-code-edit");
}

TEST_F(AppConfigTest, MaxModeMacAppBuildWithoutStrictObedience)
{
    StudioSettings::strictObedience.set(false);
    expectFixture(AppConfig::systemPrompt(AgentMode::max, std::nullopt, QStringLiteral("build a timer app")),
                  SystemPromptFixtures::kMaxMacAppBuildNotStrict, "max-mac-app-build");
}

TEST_F(AppConfigTest, StrictObedienceCountsAsOnUnlessStoredFalse)
{
    const auto strict = [] {
        return AppConfig::systemPrompt(AgentMode::max, std::nullopt, std::nullopt)
            .contains(QStringLiteral("STRICT OBEDIENCE"));
    };
    EXPECT_TRUE(strict());
    UserDefaults::standard().setString(QStringLiteral("ws.strictObedience"), QStringLiteral("false"));
    EXPECT_TRUE(strict());
    StudioSettings::strictObedience.set(false);
    EXPECT_FALSE(strict());
    EXPECT_FALSE(AppConfig::systemPrompt(AgentMode::fast, std::nullopt, std::nullopt)
                     .contains(QStringLiteral("SUPER MAX MODE")));
}

// A model told it runs on a Mac answers with macOS commands that fail here: every prompt
// names this Linux computer, the commands that exist on it, and leaves no host marker
// unfilled. Apple targets (Xcode, Mac app builds) are not host claims and stay.
TEST_F(AppConfigTest, PromptsNameTheLinuxHostAndItsCommands)
{
    const std::pair<const char*, QString> prompts[] = {
        {"fast", AppConfig::systemPrompt(AgentMode::fast, std::nullopt, std::nullopt)},
        {"max with a Mac app build", AppConfig::systemPrompt(AgentMode::max, std::nullopt, QStringLiteral("build a timer app"))},
        {"compact", AppConfig::compactFrontierBuildSystemPrompt(std::nullopt)},
    };
    for (const auto& [name, prompt] : prompts) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(prompt.contains(QStringLiteral("ALL TOOLS RUN ON THE USER'S LINUX COMPUTER (Debian): open files with "
                                                   "xdg-open, clipboard with xclip -selection clipboard (X11) or wl-copy "
                                                   "(Wayland), packages with sudo apt install")));
        for (const char* claim : {"USER'S MAC", "your Mac", "this Mac", "on Mac", "Mac voice", "brew,", "in Terminal",
                                  "{onThisMachine}", "{thisMachine}", "{packageManager}", "{terminal}"})
            EXPECT_FALSE(prompt.contains(QLatin1String(claim))) << claim;
    }
    const QString full = prompts[1].second;
    for (const char* line : {"• install_cron / list_cron — scheduled jobs on this computer\n",
                             "local save only on this computer.\n", "(runs on this computer + LAN):\n",
                             "docker, apt, pip, npm, xcodebuild, arduino-cli — anything a human can run in a terminal.\n",
                             "(optional — this computer's own voice used otherwise)", "MAC APP BUILD"})
        EXPECT_TRUE(full.contains(QString::fromUtf8(line))) << line;
}

// A run without a project is given no folder to write into: the Projects folder holds
// projects and is none, so the build prompt and its reminder send the model to make its
// project first. A run with a project writes into that project's Sources folder.
TEST_F(AppConfigTest, BuildPromptsSendARunWithoutAProjectToMakeOneFirst)
{
    const QString projects = DuziveInstallLayout::projectsRoot();
    for (const std::optional<QString>& root : {std::optional<QString>(), std::optional<QString>(QString()),
                                               std::optional<QString>(projects),
                                               std::optional<QString>(projects + QStringLiteral("/"))}) {
        SCOPED_TRACE(root.value_or(QStringLiteral("(none)")).toStdString());
        for (const QString& prompt :
             {AppConfig::compactFrontierBuildSystemPrompt(root), AppConfig::buildIncompleteCorrection(root)}) {
            EXPECT_FALSE(prompt.contains(projects + QStringLiteral("/Sources"))) << prompt.toStdString();
            EXPECT_FALSE(prompt.contains(QStringLiteral("ALREADY EXISTS")));
            EXPECT_TRUE(prompt.contains(QStringLiteral("No project is open in this chat")));
            EXPECT_TRUE(prompt.contains(QStringLiteral("scaffold_project")));
        }
    }
    const QString given = AppConfig::compactFrontierBuildSystemPrompt(QStringLiteral("/p/App"));
    EXPECT_TRUE(given.contains(QStringLiteral("The Xcode project ALREADY EXISTS at /p/App (project.yml")));
    EXPECT_TRUE(given.contains(QStringLiteral("write files straight into /p/App/Sources/.")));
    EXPECT_TRUE(given.contains(QStringLiteral("{\"project_type\":\"apple_app\",\"path\":\"/p/App\"}")));
    EXPECT_TRUE(given.contains(QStringLiteral("- write_file / edit_file / delete_path ONLY under /p/App.\n")));
    EXPECT_TRUE(given.endsWith(QStringLiteral("launch_mac_app.")));
    EXPECT_EQ(AppConfig::buildIncompleteCorrection(QStringLiteral("/p/App")),
              QStringLiteral("BUILD INCOMPLETE — you replied with prose/markdown instead of tools. Call write_file NOW "
                             "with complete Swift under /p/App/Sources/ (App entry, Views, logic). Output ONE tool JSON "
                             "per message — no markdown fences. Then build_project apple_app."));
}

TEST(AppConfigCodeScriptRequests, Table)
{
    const std::pair<const char*, bool> cases[] = {
        {"Please WRITE A SCRIPT for backups", true},
        {"install nginx on my linux server", true},
        {"give me the complete code", true},
        {"explain this code", false},
        {"install it on macOS", true},
        {"deploy with a script", true},
        {"how do I cook rice", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AppConfig::looksLikeCodeScriptInstallRequest(QString::fromUtf8(text)), expected) << text;
}

TEST(AppConfigBlocks, MacAppBuildBlockIsBothTexts)
{
    const QString block = AppConfig::macAppBuildPromptBlock();
    EXPECT_TRUE(block.startsWith(QStringLiteral("CODE GENERATOR (mandatory for this request):\n")));
    EXPECT_TRUE(block.contains(QStringLiteral("follow-ups.\nMAC APP BUILD")));
    EXPECT_TRUE(block.endsWith(QStringLiteral("- build_project and xcode_run reject placeholder shells until real code is written.")));
}

} // namespace
