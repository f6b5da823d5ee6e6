/*
 * Checks how request texts are classified and turned into slugs, then how the script folders and
 * the playbook text follow the configured install. The first two tests are plain text tables. The
 * folder test is one sequence, in which later expectations build on the setting, folders and
 * environment prepared before them, so its steps cannot be reordered freely.
 */
#include "services/understanding/OrchestrationPlaybook.h"

#include "foundation/DuziveInstallLayoutFixture.h"
#include "services/foundation/ReleaseCheckouts.h"

#include <gtest/gtest.h>

namespace {

TEST(OrchestrationPlaybook, RequestsPickTheirPlan)
{
    struct Case {
        const char* request;
        bool orchestration, smoke, deploy, harness;
    };
    // The general test holds for every row that has a narrower flag, and can hold alone, as for
    // "publish manifest". The word deploy is not enough by itself: "deploy my app" gets no flag,
    // while "deploy the website" does.
    const Case cases[] = {
        {"create an e2e harness for a recipe list app", true, false, false, true},
        {"deploy the website", true, false, true, false},
        {"deploy my app", false, false, false, false},
        {"smoke test the orchestration", true, true, false, false},
        {"deploy duzive to the website", true, false, true, false},
        {"show orchestration playbook", true, false, false, false},
        {"publish manifest", true, false, false, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.request);
        EXPECT_EQ(OrchestrationPlaybook::looksLikeOrchestrationRequest(text), c.orchestration) << c.request;
        EXPECT_EQ(OrchestrationPlaybook::looksLikeSmokeOrchestration(text), c.smoke) << c.request;
        EXPECT_EQ(OrchestrationPlaybook::looksLikeFullDeploy(text), c.deploy) << c.request;
        EXPECT_EQ(OrchestrationPlaybook::looksLikeCreateE2EScript(text), c.harness) << c.request;
    }
}

TEST(OrchestrationPlaybook, SlugKeepsThreeWordsOfAnyScript)
{
    // Words split at spaces and hyphens, filler words go, and the first three left are joined in
    // lower case: "build the  weather-station 3000 dashboard now" keeps weather, station and 3000,
    // and dashboard is cut. When no word is left the slug is "feature".
    const std::pair<const char*, const char*> cases[] = {
        {"create an e2e harness for a recipe list app", "harness_recipe_list"},
        {"Create a Café-Menü app", "café_menü"},
        {"build the  weather-station 3000 dashboard now", "weather_station_3000"},
        {"make an app for the duzive", "feature"},
        {"!!! --- ???", "feature"},
        {"", "feature"},
        {"Créer «une» app για τον καιρό", "créer_une_για"},
    };
    for (const auto& [request, slug] : cases)
        EXPECT_EQ(OrchestrationPlaybook::slug(QString::fromUtf8(request)), QString::fromUtf8(slug)) << request;
}

class OrchestrationPlaybookFolders : public DuziveInstallLayoutFixture {};

TEST_F(OrchestrationPlaybookFolders, ScriptsLiveInTheCheckoutWhenItHasThemAndThePlaybookShowsRealFolders)
{
    installAt(inHome("DUZIVE"));
    // The checkout is set but has no scripts folder yet, so scriptsRoot() must fall back to the
    // folder beside the program.
    ReleaseCheckouts::sourceCheckoutSetting.set(inHome("src/duzive"));
    EXPECT_EQ(OrchestrationPlaybook::scriptsRoot(), QCoreApplication::applicationDirPath() + "/scripts");

    makeDir(inHome("src/duzive/scripts"));
    EXPECT_EQ(OrchestrationPlaybook::e2eTemplatePath(), inHome("src/duzive/scripts/e2e_template_duzive.sh"));
    {
        // The environment wins over the setting.
        qputenv("DUZIVE_RELEASE_CHECKOUT", "~/elsewhere");
        makeDir(inHome("elsewhere/scripts"));
        EXPECT_EQ(OrchestrationPlaybook::scriptsRoot(), inHome("elsewhere/scripts"));
        // The variable belongs to the whole process and would go on overriding the checkout in
        // later tests.
        qunsetenv("DUZIVE_RELEASE_CHECKOUT");
    }

    const QString playbook = OrchestrationPlaybook::workflowMarkdown();
    const QStringList lines = playbook.split('\n');
    // Stops the test before the fixed indexes below, up to lines[11], can run past the list.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_TRUE(lines[0].startsWith("ORCHESTRATION PLAYBOOK"));
    EXPECT_TRUE(lines[2].contains("`" + inHome("DUZIVE/Projects") + "/<Name>/`"));
    EXPECT_TRUE(lines[4].contains(QCoreApplication::applicationFilePath()));
    const char* keywords[] = {"Scope", "E2E script", "Launch", "Smoke gate", "Delegate", "Verify", "Deploy", "Website"};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(lines[2 + i].startsWith(QString::number(i + 1) + ". **" + keywords[i] + "** — ")) << lines[2 + i].toStdString();
    EXPECT_EQ(lines[11], "Never edit master VirovedAruzaz directly — use SandboxManager for self-improvement.");
}

} // namespace
