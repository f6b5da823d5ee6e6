/*
 * Generates shell harnesses from a small template and runs them with bash, so the checks see what
 * the shell makes of the filled-in text and not only the text itself. A request goes into
 * createE2EScript, which derives a slug, a target folder and a search text from it and writes one
 * script per slug. The harness prints its four values into the file named by HARNESS_OUT, one on
 * each line, and runHarness returns that file's content. The template has to be in place before
 * the call, or nothing is written.
 */
#include "services/release/E2EOrchestrator.h"

#include "ReleaseCheckoutsFixture.h"
#include "services/understanding/OrchestrationPlaybook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The placeholders stand inside double quotes, as the harness template has them.
const QByteArray kTemplate = "#!/bin/bash\n"
                             "SLUG=\"__SLUG__\"\n"
                             "TARGET=\"__TARGET__\"\n"
                             "PROMPT=\"__PROMPT__\"\n"
                             "NEEDLE=\"__NEEDLE__\"\n"
                             "printf '%s\\n' \"$SLUG\" \"$TARGET\" \"$PROMPT\" \"$NEEDLE\" > \"$HARNESS_OUT\"\n";

class E2EOrchestratorTest : public ReleaseCheckoutsFixture {
protected:
    QString scripts() const { return source() + "/scripts"; }

    // Runs a harness with bash; what it printed into its output file.
    QString runHarness(const QString& path) const
    {
        // Fatal assertions need a void function, so this one uses EXPECT and carries on after a
        // failure, then returning whatever the output file holds. The system environment is kept
        // so that bash still has its PATH, with HARNESS_OUT added.
        QProcess bash;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HARNESS_OUT", testHome.path("harness-out.txt"));
        bash.setProcessEnvironment(environment);
        bash.setWorkingDirectory(testHome.path(""));
        bash.start("bash", {path});
        EXPECT_TRUE(bash.waitForFinished(30'000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        return QString::fromUtf8(read(testHome.path("harness-out.txt")));
    }
};

TEST_F(E2EOrchestratorTest, WithoutTheTemplateNothingIsWritten)
{
    // The folder is made beforehand, so the empty listing at the end means that no file was
    // written, not that the folder is missing.
    QDir().mkpath(scripts());
    const ToolResult missing = E2EOrchestrator::createE2EScript("create an e2e harness for a recipe list app");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text,
              "❌ Missing template: " + scripts() + "/e2e_template_duzive.sh\n" + OrchestrationPlaybook::workflowMarkdown());
    EXPECT_EQ(QDir(scripts()).entryList(QDir::Files), QStringList());
}

TEST_F(E2EOrchestratorTest, HarnessIsFilledExecutableAndReplacedNextTime)
{
    ASSERT_TRUE(writeTestFile(scripts() + "/e2e_template_duzive.sh", kTemplate));
    const QString path = scripts() + "/e2e_harness_recipe_list_duzive.sh";

    // The request shortens to the slug "harness_recipe_list". The file name, the folder
    // HarnessRecipeList and the search text "harness recipe list" are three forms of it, while the
    // prompt keeps the full sentence.
    const ToolResult report = E2EOrchestrator::createE2EScript("create an e2e harness for a recipe list app");
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.text, "✅ E2E harness created: `" + path + "`\n\nRun:\n```bash\nTIMEOUT_SEC=900 bash \"" + path
                          + "\"\n```\n\n" + OrchestrationPlaybook::workflowMarkdown());
    EXPECT_EQ(fileMode(path), 0755);
    EXPECT_EQ(runHarness(path), "harness_recipe_list\n" + testHome.home() + "/DUZIVE/Projects/HarnessRecipeList\n"
                                    "create an e2e harness for a recipe list app\nharness recipe list\n");

    // Same slug, another request: the harness is replaced.
    E2EOrchestrator::createE2EScript("Create the E2E harness for a RECIPE list, please");
    // Different case and wording lead to the same slug and so to the same file. The line breaks
    // around the text make sure that the prompt is a whole line, unchanged.
    EXPECT_TRUE(runHarness(path).contains("\nCreate the E2E harness for a RECIPE list, please\n"));
    // The template and a single harness: the second call added no further file.
    EXPECT_EQ(QDir(scripts()).entryList(QDir::Files).size(), 2);
}

TEST_F(E2EOrchestratorTest, ARequestWithShellSyntaxStaysText)
{
    ASSERT_TRUE(writeTestFile(scripts() + "/e2e_template_duzive.sh", kTemplate));
    // This file appears only if bash runs one of the two touch commands in the request. Inside
    // double quotes, $( ), backticks, ${ }, backslashes and quotes keep their meaning, so filling
    // them in unescaped would run them or break the string.
    const QString marker = testHome.path("ran");
    const QString request = "write an e2e harness: \"quoted\" $(touch " + marker + ") `touch " + marker
        + "` ${HOME} back\\slash \\\" end";
    E2EOrchestrator::createE2EScript(request);

    const QString output = runHarness(scripts() + "/e2e_write_harness_quoted_duzive.sh");
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(output.split('\n').value(2), request);
}

} // namespace
