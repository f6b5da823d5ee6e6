/*
 * Checks the report, live feed and thoughts that AgentSystemAuditService::run produces for a set
 * of feature checks. The fixture lays out a source tree and an install under the test's home and
 * points DUZIVE_SOURCE_ROOT at that tree, so a test grades a check by deleting or adding files
 * there. Each run hands its progress to two callbacks, which fill the fixture's feed and thoughts
 * lists, and returns a Markdown report. The first test pins the full output with nothing missing;
 * the second removes things step by step and reads single table rows.
 */
#include "services/selftest/AgentSystemAuditService.h"

#include "foundation/DuziveInstallLayoutFixture.h"
#include "services/tools/ToolContext.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

// Paths relative to src and without an extension. SetUp writes a ".h" for each, and the tests
// delete some of them by the same path, so an entry dropped here would make the audit see a gap in
// a tree meant to be complete.
const QStringList kUnits{
    "services/projects/ProjectNameSanitizer", "services/projects/ProjectFolderRepair",
    "services/projects/SubProjectStore",      "services/projects/ProjectRegistry",
    "views/agent/LiveAgentActivityView",      "models/LiveActivityFeedEntry",
    "services/engine/AgentEngine",            "services/generation/ProjectDocGenerator",
    "services/generation/ProjectDocStore",    "views/workbench/PDFViewerView",
    "services/xcode/XcodeProjectNavigator",   "services/xcode/XcodeProjectFile",
    "services/workspace/ProjectFilesTree",    "services/workspace/WorkspaceStore",
    "views/workbench/EditorAreaView",         "services/distribution/WindowsDeploymentService",
    "services/dictation/SpeechRecognitionService", "services/selftest/AgentSystemAuditService",
};

// One call of the feed callback, kept so that its arguments can be compared by position after the
// run.
struct FeedRow {
    LiveActivityFeedKind kind;
    QString title;
    QString detail;
};

// A source tree holding every tracked unit's header, an install whose projects folder
// holds a complete voice recorder project, and a clock whose pauses return at once.
class AgentSystemAuditServiceTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below use its paths and helpers.
        DuziveInstallLayoutFixture::SetUp();
        qputenv("DUZIVE_SOURCE_ROOT", sourceRoot().toUtf8());
        for (const QString& unit : kUnits)
            writeFile(sourceRoot() + "/src/" + unit + ".h");
        installAt(inHome("DUZIVE"));
        // The three things the VoiceRecorder-Pro check grades: the folder, its project.yml and its
        // documentation. The second test takes them away and gives back the first two one at a
        // time.
        makeFolderWith(voiceRecorder(), {"project.yml", "Docs/"});
        writeFile(voiceRecorder() + "/Docs/ARCHITECTURE.md");
    }

    // The checkout lies beside the install folder, not inside it, so removing units and removing
    // projects do not affect each other.
    QString sourceRoot() const { return inHome("checkout"); }
    QString projects() const { return inHome("DUZIVE/Projects"); }
    QString voiceRecorder() const { return projects() + "/VoiceRecorderPro"; }

    // Clears both lists first, so indexes into feed and thoughts refer to the latest run even when
    // a test audits several times.
    QString audit()
    {
        feed.clear();
        thoughts.clear();
        return AgentSystemAuditService::run(
            std::nullopt,
            [this](LiveActivityFeedKind kind, const QString& title, const QString& detail) {
                feed.append({kind, title, detail});
            },
            [this](const QString& text) { thoughts.append(text); });
    }

    // The report row of one feature: "| name | mark | detail |".
    static QString row(const QString& report, const QString& name)
    {
        // The name must open the line and be closed by " |". The sub-project row, whose detail
        // also mentions VoiceRecorder-Pro, is therefore not taken for the VoiceRecorder-Pro row. A
        // name without a row gives an empty string, which fails the comparison.
        for (const QString& line : report.split('\n')) {
            if (line.startsWith("| " + name + " |"))
                return line;
        }
        return {};
    }

    // Replaces the clock for the life of the fixture and records each requested pause, which the
    // first test reads back through sleeps().
    TestClock::Scope clock;
    QList<FeedRow> feed;
    QStringList thoughts;
};

TEST_F(AgentSystemAuditServiceTest, AllPresentStreamsEveryCheckInOrderAndNoStopShortensIt)
{
    // A stop of the surrounding run while the audit pauses changes nothing.
    ToolContext context;
    const ToolContextScope scope(context);
    QString report = AgentSystemAuditService::run(
        std::nullopt,
        [this, &context](LiveActivityFeedKind kind, const QString& title, const QString& detail) {
            feed.append({kind, title, detail});
            // Four rows are the start, both rows of check 1 and the "Auditing" row of check 2, so
            // the stop arrives in the middle of a check. The full report expected below shows that
            // the other checks still ran.
            if (feed.size() == 4)
                context.cancel.cancel();
        },
        [this](const QString& text) { thoughts.append(text); });

    // The short names of the table, in check order. The feed uses longer titles for some of them,
    // such as "Xcode-style file browser" for "Xcode file browser".
    const QStringList names{"Project naming", "Sub-project registration", "Live Agent Activity", "Stop button",
                            "Auto-documentation", "Xcode file browser", "Hot edit", "Windows deployment",
                            "Microphone chat", "Agent auditing", "VoiceRecorder-Pro"};
    QString expected = "## DUZIVE Feature Audit\n\n**Summary:** 11 done · 0 partial · 0 missing\n\n"
                       "| Feature | Status | Detail |\n|---------|--------|--------|\n";
    // Paired with names by index, so the two lists must keep the same length and order.
    const QStringList details{"Sanitizer active; no broken folder names on disk",
                              "SubProjectStore + VoiceRecorder-Pro on disk",
                              "Middle panel feed + progress bars + worker strip",
                              "stopAllWork + stopTask in chat and Live Activity",
                              "PDF + MD generator, internal PDF tab",
                              "targets + groups from project.yml or project.pbxproj, missing files marked, other files beside",
                              "Editor tabs + save + doc regen on MD save",
                              "Wizard button + deploy_windows_port tool",
                              "SFSpeechRecognizer + chat mic button",
                              "Internal checklist + live feed streaming",
                              "Registered, Xcode tree, Docs bootstrapped"};
    for (int i = 0; i < names.size(); ++i)
        expected += "| " + names[i] + " | ✅ | " + details[i] + " |\n";
    expected += "\n### Next steps\n\nAll tracked systems are present. Open VoiceRecorder-Pro once to refresh PDFs if needed.\n";
    // Compares the whole text, so spacing, the order of rows and the closing advice are all
    // pinned.
    EXPECT_EQ(report, expected);

    // Start, then "Auditing" and its verdict per check, then the summary and the close.
    ASSERT_EQ(feed.size(), 1 + 2 * 11 + 2);
    // Row 0 is the start. Check n then has its "Auditing" row at 2n - 1 and its verdict at 2n:
    // check 6 is announced at 11, and check 4 gets its verdict at 8. The summary follows at 23 and
    // the close at 24.
    EXPECT_EQ(feed[0].kind, LiveActivityFeedKind::controller);
    EXPECT_EQ(feed[0].detail, "Starting internal feature audit…");
    EXPECT_EQ(feed[11].title, "Auditing: Xcode-style file browser");
    EXPECT_EQ(feed[11].detail, "Check 6/11…");
    EXPECT_EQ(feed[2].title, "✅ Proper project naming");
    // The mark, a space, the eleven characters of "Stop button" and a space make 14, so the rest
    // of this title is left open.
    EXPECT_EQ(feed[8].title.left(14), "✅ Stop button ");
    EXPECT_EQ(feed[23].title, "Audit complete");
    EXPECT_EQ(feed[23].detail, "11 done · 0 partial · 0 missing");
    EXPECT_EQ(feed[24].kind, LiveActivityFeedKind::success);
    for (int i = 1; i <= 22; ++i)
        EXPECT_EQ(feed[i].kind, LiveActivityFeedKind::audit) << i;
    ASSERT_EQ(thoughts.size(), 12);
    // The first verdict is at index 1, after one opening thought, which gives 1 + 11 = 12
    // thoughts.
    EXPECT_EQ(thoughts[1], "✅ **Proper project naming** — Sanitizer active; no broken folder names on disk");
    // One pause of 120 ms per check. On a real clock they would add 11 × 120 = 1320 ms to the
    // test.
    EXPECT_EQ(clock.clock().sleeps(), QList<std::chrono::milliseconds>(11, std::chrono::milliseconds(120)));
}

// The steps build on each other: what one removes stays removed for the audits after it.
TEST_F(AgentSystemAuditServiceTest, GapsOnDiskAndInTheSourceGradeTheirChecks)
{
    // No voice recorder project.
    QDir(voiceRecorder()).removeRecursively();
    QString report = audit();
    EXPECT_EQ(row(report, "Sub-project registration"),
              "| Sub-project registration | ⚠️ | store=true registry=true VoiceRecorder-Pro=false |");
    EXPECT_EQ(row(report, "VoiceRecorder-Pro"), "| VoiceRecorder-Pro | ❌ | Project folder not on disk |");
    EXPECT_TRUE(report.contains("**Summary:** 9 done · 1 partial · 1 missing\n"));
    // The next steps list the checks that are not done, in table order, each with its detail, in
    // place of the closing sentence used when nothing is missing.
    EXPECT_TRUE(report.endsWith("### Next steps\n- **Sub-project registration:** store=true registry=true "
                                "VoiceRecorder-Pro=false\n- **VoiceRecorder-Pro:** Project folder not on disk\n"))
        << report.toStdString();
    // The verdict of check 11 is at 2 × 11 = 22.
    EXPECT_EQ(feed[22].title, "❌ VoiceRecorder-Pro integration");

    // The folder without its Xcode tree, then without its documentation.
    makeDir(voiceRecorder());
    // An empty folder lifts the grade from missing to partial. The documentation went with the
    // recursive removal above, so all three flags are false.
    EXPECT_EQ(row(audit(), "VoiceRecorder-Pro"), "| VoiceRecorder-Pro | ⚠️ | yml=false registered=false docs=false |");
    writeFile(voiceRecorder() + "/project.yml");
    EXPECT_EQ(row(audit(), "VoiceRecorder-Pro"), "| VoiceRecorder-Pro | ⚠️ | Registered — open in app to generate PDFs |");

    // Naming units gone: still done while no folder name is broken, in the long form.
    QFile::remove(sourceRoot() + "/src/services/projects/ProjectNameSanitizer.h");
    QFile::remove(sourceRoot() + "/src/services/projects/ProjectFolderRepair.h");
    // Both units are gone, yet the check stays done because it counts no broken folder. What
    // changes is the detail, which now spells out the flags.
    EXPECT_EQ(row(audit(), "Project naming"), "| Project naming | ✅ | sanitizer=false repair=false brokenFolders=0 |");
    makeDir(projects() + "/HelpInXcodeNow");
    makeDir(projects() + "/AVeryLongFolderNameThatNeverSeemsToEnd");
    makeDir(projects() + "/Groceries");
    // Two of the three new folders count as broken. Groceries does not, and neither does
    // VoiceRecorderPro, which shows that ordinary names pass.
    EXPECT_EQ(row(audit(), "Project naming"), "| Project naming | ⚠️ | sanitizer=false repair=false brokenFolders=2 |");

    // Units missing from the source tree.
    QFile::remove(sourceRoot() + "/src/views/workbench/PDFViewerView.h");
    QFile::remove(sourceRoot() + "/src/services/engine/AgentEngine.h");
    report = audit();
    // One unit of three missing makes this check partial, while the stop button check goes
    // straight to missing when AgentEngine is gone.
    EXPECT_EQ(row(report, "Auto-documentation"), "| Auto-documentation | ⚠️ | gen=true store=true pdfView=false |");
    EXPECT_EQ(row(report, "Stop button"), "| Stop button | ❌ | AgentEngine stop hooks missing |");
    EXPECT_FALSE(report.contains("All tracked systems are present."));
}

} // namespace
