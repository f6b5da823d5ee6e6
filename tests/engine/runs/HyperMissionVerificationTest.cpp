/*
 * Drives the check that follows a hyper army's last worker and reads its outcome from four places:
 * the last assistant text, the progress bar, the mission log and the recorded deliveries. Each
 * test lays out a project folder, sets how the fake tools answer, and calls `verify`, which blocks
 * until the check has ended. The folder, the engine, the log and `delivered` live on through a
 * whole test, so loops over cases clear what they compare exactly. The word counts of done and
 * failed workers are handed in directly; no worker runs here.
 */
#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "services/engine/runs/HyperMissionVerification.h"
#include "services/understanding/LocalIntentRouter.h"
#include "support/FakeBuildTools.h"
#include "support/RunPartsSeed.h"

#include <QFile>

namespace {

// The check after the last worker of a hyper army: a real Swift project fixture
// (project.yml, build.sh, sources) built through the real build tool by a scripted
// xcodegen and xcodebuild on PATH, the real smoke audit, and a delivery that records
// what it was asked to deliver.
class HyperMissionVerificationTest : public WorkerRoutesFixture {
protected:
    // Both tools succeed by default, so a test that scripts nothing gets a good build.
    void SetUp() override
    {
        WorkerRoutesFixture::SetUp();
        // Inside the project: the fake tools record their calls in a file, and a build
        // runs in the sandbox, where only the project is writable.
        tools = std::make_unique<FakeBuildTools>(projects + "/Tuner/.tools");
        tools->script("xcodegen", "⚙️  Generated project Tuner", 0);
        tools->script("xcodebuild", "** BUILD SUCCEEDED **", 0);
    }

    // The tools go first, the reverse of the set-up, while the project folder they were placed in
    // still belongs to the fixture.
    void TearDown() override
    {
        tools.reset();
        WorkerRoutesFixture::TearDown();
    }

    // A generated Swift app; with `sources` below 3 it is still the placeholder shell.
    QString swiftProject(int sources = 3)
    {
        const QString root = projects + "/Tuner";
        writeTestFile(root + "/project.yml", "name: Tuner\ntargets:\n  Tuner:\n    type: application\n");
        writeTestFile(root + "/build.sh", "set -e\nxcodegen generate\nxcodebuild -scheme Tuner build\n");
        // The order matters: `sources` takes files from the front, so 2 leaves out
        // TunerModel.swift and keeps an app whose only view shows a fixed text.
        const std::pair<const char*, const char*> files[] = {
            {"/Sources/TunerApp.swift",
             "import SwiftUI\n@main\nstruct TunerApp: App {\n    var body: some Scene { WindowGroup { ContentView() } }\n}\n"},
            {"/Sources/ContentView.swift",
             "import SwiftUI\nstruct ContentView: View {\n    var body: some View { Text(\"440 Hz\") }\n}\n"},
            {"/Sources/TunerModel.swift", "struct TunerModel { var pitch = 440.0 }\n"},
        };
        // `sources` must stay within 0 to 3, the length of the array; a larger number would read
        // past its end.
        for (int i = 0; i < sources; ++i)
            writeTestFile(root + files[i].first, files[i].second);
        return root;
    }

    // Runs one verification to its end. The counts and the prompt are passed as given, so a case
    // can claim any mix of done and failed workers. Deliveries are appended to `delivered`, which
    // is not cleared here.
    void verify(const QString& root, int done, int failed, const QString& prompt)
    {
        // A coroutine lambda keeps its captures in the closure and not in the coroutine's frame,
        // so the closure must outlive every call. It does, because waitFor returns only when the
        // verification has finished. The strings are taken by value for the same reason: the frame
        // then owns them.
        HyperMissionVerification::Delivery record = [this](QString projectRoot, QString reason) -> QCoro::Task<void> {
            delivered.append(projectRoot + " · " + reason);
            co_return;
        };
        QCoro::waitFor(
            HyperMissionVerification::verifyHyperMission(RunPartsSeed(engine->runs()).parts(), RunPartsSeed(engine->runs()).build(), RunPartsSeed(engine->runs()).foreground(), {root, done, failed, prompt}, CancelToken(), record));
    }

    QString lastSaid() const { return assistantTexts().isEmpty() ? QString() : assistantTexts().last(); }

    std::unique_ptr<FakeBuildTools> tools;
    QStringList delivered;
};

// The folder holds one Python file and the prompt names nothing of Swift, so the outcome rests on
// the worker counts and the recorded build statistics alone.
TEST_F(HyperMissionVerificationTest, AnotherProjectIsReportedAndDeliveredUnlessNoWorkerFinished)
{
    const QString root = projects + "/Shop";
    writeTestFile(root + "/app.py", "print('shop')\n");
    struct Case {
        const char* name;
        int done;
        int failed;
        int buildsSucceeded;
        QString said;
        double fraction;
        QString phase;
        QString detail;
        QString delivery; // empty: nothing delivered
    };
    // The second and third cases differ only in `buildsSucceeded`: with 2 done and 1 failed, one
    // good build changes both the text and the delivery reason. The fourth shows that a good build
    // does not rescue a mission with 0 done: it stays at 0.95 and delivers nothing.
    const Case cases[] = {
        {"all done", 3, 0, 1, "✅ **Ruvev Odiz complete** — 3 workers done", 1.0, "Complete", "3 workers done",
         "Workers finished"},
        {"a failed worker, no build yet", 2, 1, 0, "✅ **Ruvev Odiz complete** — 2 workers done, 1 failed", 1.0,
         "Complete", "2 workers done, 1 failed", "Workers finished"},
        {"a failed worker after a good build", 2, 1, 1,
         "✅ **Build succeeded on this computer** — 2 workers done, 1 AI slices failed (Ollama offline).", 1.0, "Complete",
         "2 workers done, 1 failed", "Build succeeded"},
        {"every worker failed", 0, 3, 1, "⚠️ **Ruvev Odiz incomplete** — 0 workers done, 3 failed", 0.95, "Incomplete",
         "0 workers done, 3 failed", ""},
        {"every worker cancelled", 0, 0, 0, "⚠️ **Ruvev Odiz incomplete** — 0 workers done", 0.95, "Incomplete",
         "0 workers done", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        AgentSessionStats stats;
        stats.buildsSucceeded = c.buildsSucceeded;
        // Has to come before `verify`, which words its result by these statistics; a later case
        // would otherwise see the count of the one before.
        RunPartsSeed(engine->runs()).build().recordStats(stats);
        verify(root, c.done, c.failed, "build a python shop server");
        EXPECT_EQ(lastSaid(), c.said);
        const JobProgressSnapshot bar = engine->live().jobProgress();
        EXPECT_DOUBLE_EQ(bar.fraction, c.fraction);
        EXPECT_EQ(bar.phase, c.phase);
        EXPECT_EQ(bar.detail, c.detail);
        // Comparing the whole list proves both that nothing was delivered and that nothing was
        // delivered twice.
        EXPECT_EQ(delivered, c.delivery.isEmpty() ? QStringList() : QStringList{root + " · " + c.delivery});
    }
    // No build was attempted for a project that is no Swift project.
    EXPECT_TRUE(tools->calls().isEmpty());
    // The log is not cleared between cases, so the count is the sum over all five.
    EXPECT_EQ(engine->live().hyperMissionLog().count("Mission complete — verifying build…"), 5);
}

TEST_F(HyperMissionVerificationTest, ASwiftAppIsBuiltAuditedAndDeliveredOnlyWhenItsBuildHolds)
{
    const QString root = swiftProject();
    const QString prompt = "Build the Tuner app with a pitch meter and a reference tone";
    // Taken from the router itself, with the same lower-cased prompt, so the expected text follows
    // the label if its wording changes.
    const QString label = LocalIntentRouter::directScaffoldLabel(prompt.toLower());
    struct Case {
        const char* name;
        QString output;
        int status;
        int failed;
        QString said;
        QString detail; // empty: the bar stays at the verification
        QString delivery;
    };
    // With exit status 0 the build counts as good whatever it printed, even a line marked ❌.
    // Status 65 with an error text is a failure, and 127 stands for a tool that cannot be found.
    const Case cases[] = {
        {"good build", "** BUILD SUCCEEDED **", 0, 0,
         "✅ **Ruvev Odiz complete** — 3 workers done · build OK · smoke PASS", "3 workers done · build OK · smoke PASS",
         "Workers finished"},
        {"good build in other words", "Build Succeeded at last", 0, 0,
         "✅ **Ruvev Odiz complete** — 3 workers done · build OK · smoke PASS", "3 workers done · build OK · smoke PASS",
         "Workers finished"},
        {"a mark of each kind", "✅ compiled\n❌ one warning", 0, 0,
         "✅ **Ruvev Odiz complete** — 3 workers done · build OK · smoke PASS", "3 workers done · build OK · smoke PASS",
         "Workers finished"},
        {"good build, a worker failed", "** BUILD SUCCEEDED **", 0, 1,
         "✅ **" + label
             + " build succeeded** — xcodebuild OK, smoke test passed. Some AI worker slices failed (Ollama offline); "
               "functional app verified on this computer.",
         "3 workers done, 1 failed · build OK · smoke PASS", "Build verified"},
        {"failed build", "error: cannot find 'Pitch' in scope\n** BUILD FAILED **", 65, 0,
         "⚠️ Ruvev Odiz finished but build verify failed:\n", "", ""},
        // No Xcode on this machine: the work is done, only not built here, said once.
        {"xcodebuild missing", "", 127, 0,
         "✅ **Ruvev Odiz complete** — 3 workers done · not built here: xcodebuild is not installed on this computer — "
         "Xcode projects build only on macOS · smoke PASS",
         "3 workers done · not built here: xcodebuild is not installed on this computer — Xcode projects build only on "
         "macOS · smoke PASS",
         "Workers finished"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered.clear();
        // A page left by the case before would make the check for PROJECT.md below pass without
        // anything being written.
        QFile::remove(root + "/PROJECT.md");
        // 127 is what a shell returns for an unknown command, so the tool is really taken off PATH
        // and the status arises by itself.
        if (c.status == 127)
            tools->remove("xcodebuild");
        else
            tools->script("xcodebuild", c.output, c.status);
        verify(root, 3, c.failed, prompt);

        // Whatever the build's end, each opened terminal stream must have been closed again.
        EXPECT_EQ(engine->terminalStream().depth(), 0);
        // Only the start is compared, because a failed build's message goes on with the build's
        // output.
        EXPECT_TRUE(lastSaid().startsWith(c.said)) << lastSaid().toStdString();
        // The app passed its audit in every case: its summary page is written even when the
        // build failed.
        EXPECT_TRUE(QFile::exists(root + "/PROJECT.md"));
        const JobProgressSnapshot bar = engine->live().jobProgress();
        if (c.detail.isEmpty()) {
            EXPECT_EQ(bar.phase, "Hyper verify");
            EXPECT_DOUBLE_EQ(bar.fraction, 0.95);
            // What the build said reaches the chat.
            if (c.status == 65) {
                EXPECT_TRUE(lastSaid().contains("** BUILD FAILED **"));
            }
        } else {
            EXPECT_EQ(bar.phase, "Complete");
            EXPECT_DOUBLE_EQ(bar.fraction, 1.0);
            EXPECT_EQ(bar.detail, c.detail);
        }
        EXPECT_EQ(delivered, c.delivery.isEmpty() ? QStringList() : QStringList{root + " · " + c.delivery});
    }
    const QStringList log = engine->live().hyperMissionLog();
    EXPECT_TRUE(log.contains("Swift/Xcode project detected — xcodebuild verify"));
    // These are the arguments of the xcodebuild line in the fixture's build.sh, each closed by a
    // bar in the record.
    EXPECT_TRUE(tools->calls().contains("xcodebuild: -scheme|Tuner|build|"));
}

// Two verifications of the same folder: the first finds the shell and has no model to turn to, the
// second builds on the files the first left behind.
TEST_F(HyperMissionVerificationTest, APlaceholderShellIsReimplementedOrReportedWithEveryIssue)
{
    const QString root = swiftProject(2);
    const QString prompt = "Build the Tuner app with a pitch meter";

    // No model registry: nothing can re-implement it.
    verify(root, 3, 0, prompt);
    const QString said = lastSaid();
    // Start and end are checked apart, so further smoke issues may be listed between them.
    EXPECT_TRUE(said.startsWith("⚠️ **Ruvev Odiz finished but app is not functional** — still a placeholder shell.\n\n"
                                "Smoke issues:\n• placeholder shell — bootstrap stub not replaced with real UI"))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith("\n\n3 workers done · build check ran\n\nProject: `" + root
                              + "` — ask DUZIVE to implement features from Docs/ or retry the build."));
    EXPECT_EQ(engine->live().jobProgress().phase, "Incomplete");
    EXPECT_EQ(engine->live().jobProgress().detail, "Placeholder shell — implementation gate failed");
    EXPECT_DOUBLE_EQ(engine->live().jobProgress().fraction, 0.95);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_FALSE(QFile::exists(root + "/PROJECT.md"));
    EXPECT_EQ(engine->terminalStream().depth(), 0);
    // The retry is announced even though no model can carry it out.
    EXPECT_TRUE(engine->live().hyperMissionLog().contains(
        "Smoke test failed — retrying implementation: placeholder shell — bootstrap stub not replaced with real UI"));

    // With a model that writes the missing source, the retry makes it an app like any other.
    bindModel();
    // One scripted tool call writes the third source, which brings the folder to the state of
    // `swiftProject(3)`; each later request gets plain text, so the agent can stop.
    model.replyToolCall("write_file", QJsonObject{{"path", root + "/Sources/TunerModel.swift"},
                                                  {"content", "struct TunerModel { var pitch = 440.0 }\n"}});
    model.alwaysText("Implemented.");
    verify(root, 3, 0, prompt);
    EXPECT_EQ(lastSaid(), "✅ **Ruvev Odiz complete** — 3 workers done · build check ran · smoke PASS");
    // The first run delivered nothing, so one entry here is the second run's alone.
    EXPECT_EQ(delivered, QStringList{root + " · Workers finished"});
    EXPECT_TRUE(QFile::exists(root + "/PROJECT.md"));
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

TEST_F(HyperMissionVerificationTest, TheRequestsWordsAloneMakeASwiftProject)
{
    // An empty folder gives no hint of its own, neither a project.yml nor a source.
    const QString root = projects + "/Stones";
    QDir().mkpath(root);
    // Upper and lower case make no difference to the match, and the milestone request counts
    // although it names neither Swift nor Xcode.
    for (const QString prompt : {"plan the next milestone", "a swift helper", "open it in Xcode", "write a poem"}) {
        SCOPED_TRACE(prompt.toStdString());
        // Without this the line logged for an earlier prompt would still be there and "write a
        // poem" would seem to match.
        engine->activity().setHyperMissionLog({});
        verify(root, 1, 0, prompt);
        EXPECT_EQ(engine->live().hyperMissionLog().contains("Swift/Xcode project detected — xcodebuild verify"),
                  prompt != "write a poem");
    }
}

} // namespace
