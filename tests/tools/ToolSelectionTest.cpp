/*
 * These tests check which tools a prompt is offered. With the intent-based task test installed as
 * a scoped service, OllamaTools::definitions returns a fixed list of build tools for programming
 * prompts and the longer catalogue for the others. The keyword check of AllModelsOrchestrator is
 * tested separately, by direct calls without the fixture.
 */
#include "services/ai/LocalOllamaStore.h"
#include "app/IntentProgrammingTaskTest.h"
#include "services/engine/common/ToolSelection.h"
#include "services/routing/AllModelsOrchestrator.h"
#include "services/tools/OllamaTools.h"
#include "support/DeclaredTools.h"
#include "support/ScopedService.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Reads function.name from each entry. An entry without it gives an empty string instead of being
// skipped, so a malformed definition still shows up in a comparison.
QStringList toolNames(const QJsonArray& entries)
{
    QStringList names;
    for (const QJsonValue& entry : entries)
        names.append(entry.toObject().value("function").toObject().value("name").toString());
    return names;
}

// The selection as installed at start-up, with the settings the intent reads at their
// defaults; the catalogue's hook is put back afterwards.
class ToolSelectionTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        // Set explicitly so that the prompts are judged with this setting off.
        LocalOllamaStore::Settings::aiDirectBuild.set(false);
        declareAllTools();
    }

    // As a member it is in place before SetUp runs and is released only after the test body and
    // TearDown.
    ScopedService<ProgrammingTaskTest> selection{std::make_shared<IntentProgrammingTaskTest>()};
};

TEST_F(ToolSelectionTest, ProgrammingTasksGetTheBuildToolsInCatalogueOrder)
{
    // The lists are compared whole, so a changed order fails just as a missing or extra tool does.
    const QStringList buildTools{"run_terminal",      "read_file",   "write_file",    "edit_file",
                                 "list_directory",    "create_directory", "delete_path", "search_files",
                                 "glob_files",        "build_project", "run_project_tests", "open_xcode",
                                 "xcode_run",         "xcode_fix_signing", "launch_mac_app"};
    const struct {
        const char* prompt;
        bool programming;
    } cases[] = {
        {"What's the weather in Paris today?", false},
        {"write a poem about rain", false},
        {"build a web browser", true},                   // a direct scaffold
        {"add a dark mode to the same project", true},  // a code edit, whatever its words
        {"make a 2 mb wallpaper for my game", true},     // an image request holding "game"
        {"tell me about the stone age", true},           // "tone" inside a word
        {"who is the observer here", true},              // "server" inside a word
        {"BUILD IT", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        const QJsonArray offered = OllamaTools::definitions(QString::fromUtf8(c.prompt));
        if (c.programming) {
            EXPECT_EQ(toolNames(offered), buildTools);
        } else {
            // Asserted first because first() and last() need a non-empty list. The number is the
            // size of the full offer, so declaring another tool that is offered here changes it.
            ASSERT_EQ(offered.size(), 70);
            EXPECT_EQ(toolNames(offered).first(), "run_terminal");
            EXPECT_EQ(toolNames(offered).last(), "web_search");
        }
    }
}

TEST(AllModelsOrchestrator, ProgrammingTaskKeywords)
{
    // "Build" here and "BUILD IT" above both count, so letter case does not matter; an empty
    // prompt is not a programming task.
    const struct {
        const char* prompt;
        bool programming;
    } cases[] = {
        {"", false},          {"write me a poem", false}, {"Build", true},
        {"please encode this", true}, {"open Foo.app", true}, {"ship a DMG", true},
        {"make a tone", true},  {"plain question", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllModelsOrchestrator::isProgrammingTask(QString::fromUtf8(c.prompt)), c.programming) << c.prompt;
}

} // namespace
