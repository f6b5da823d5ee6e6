#include "engine/runs/routes/ForegroundRouteFixture.h"

#include "platform/Text.h"

#include "support/RunPartsSeed.h"

#include <QJsonObject>

namespace {

using Plan = LocalIntentRouter::Plan;
using Step = LocalIntentRouter::Plan::Step;

const QString kEditPrompt = QStringLiteral("add a mute button to the current project");
const QString kFinalText = QStringLiteral("Added the mute button.");

// The code edit against a scripted model whose tool calls reach scripted edit and build
// tools, on a real project folder; the fixture's xcodebuild answers the on-complete
// builds.
class CodeEditRouteTest : public ForegroundRouteFixture {
protected:
    void SetUp() override
    {
        ForegroundRouteFixture::SetUp();
        root = realProject(QStringLiteral("Tuner"));
        tools.registerToolHandler(QStringLiteral("edit_file"), QStringList{QStringLiteral("✅ Edited ContentView.swift")});
        tools.registerToolResults(QStringLiteral("build_project"),
                                  {ToolResult::success(QStringLiteral("✅ BUILD SUCCEEDED"), {ToolEffects::BuildFinished{root, true}})});
        QObject::connect(&engine->live(), &LiveState::jobsChanged, engine.get(),
                         [this] { jobSnapshots.append(engine->live().jobs()); });
    }

    // The run as the walk hands it to this route: the composed prompt carries the
    // context block, and the parsed job is the one the thinking panel made, if any.
    std::shared_ptr<ForegroundRun> editRun(const QString& prompt, bool parsed)
    {
        auto run = makeRun(prompt, root);
        run->composedPrompt
            = QStringLiteral("PROJECT CONTEXT\n\nProject folder: ") + root + QStringLiteral("\n\nUser task:\n") + prompt;
        EXPECT_EQ(run->reading.intent.kind.tag, MasterTaskIntent::KindTag::codeEdit);
        RunPartsSeed(engine->runs()).foreground().setParsedJob(parsed ? std::optional<ParsedUserJob>(ParsedUserJob::parse(prompt, root))
                                                 : std::nullopt);
        return run;
    }

    // The model edits, builds, then answers.
    void scriptSuccessfulEdit()
    {
        model.replyToolCall(QStringLiteral("edit_file"),
                            QJsonObject{{"path", root + "/Sources/ContentView.swift"},
                                        {"old_string", "Text(\"Tuner\")"},
                                        {"new_string", "Text(\"Tuner\"); Button(\"Mute\") {}"}});
        model.replyToolCall(QStringLiteral("build_project"), QJsonObject{{"path", root}, {"project_type", "apple_app"}});
        model.alwaysText(kFinalText);
    }

    void edit(const std::shared_ptr<ForegroundRun>& run) { QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().codeEdit().run(run)); }

    QList<AgentThoughtEntry> planThoughts() const
    {
        QList<AgentThoughtEntry> found;
        for (const AgentThoughtEntry& entry : engine->live().thoughtLog()) {
            if (entry.phase == AgentThoughtPhase::plan)
                found.append(entry);
        }
        return found;
    }

    // A queued background job of another request, which the route must leave alone.
    AgentJob addOtherJob()
    {
        AgentJob other;
        other.id = QUuid::createUuid();
        other.title = QStringLiteral("Other worker");
        other.status = JobStatus::queued;
        other.isBackground = true;
        RunPartsSeed(engine->runs()).background().setJobs({other});
        jobSnapshots.clear();
        return other;
    }

    // The route's own row as the jobs list first showed it.
    std::optional<AgentJob> firstRouteRow(const QUuid& otherID) const
    {
        for (const QList<AgentJob>& snapshot : jobSnapshots) {
            if (!snapshot.isEmpty() && snapshot.first().id != otherID)
                return snapshot.first();
        }
        return std::nullopt;
    }

    QString root;
    QList<QList<AgentJob>> jobSnapshots;
};

} // namespace

TEST_F(CodeEditRouteTest, EditThatIsDoneReportsTheAnswerWithThreePlanThoughtsAndItsOwnJobRow)
{
    scriptSuccessfulEdit();
    const AgentJob other = addOtherJob();
    const auto run = editRun(kEditPrompt, true);
    const ParsedUserJob job = *RunPartsSeed(engine->runs()).foreground().activeParsedJob();
    ASSERT_EQ(job.planSteps().size(), 3);

    edit(run);

    EXPECT_EQ(newestIntentRouteLine(), QStringLiteral("Intent route: runNow.codeEditFirst — ") + kEditPrompt);
    const QStringList rows = assistantTexts();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.first(), run->reading.intent.chatAnnouncement());
    EXPECT_EQ(rows.last(), kFinalText);
    EXPECT_TRUE(thinkingTexts().contains(QStringLiteral("Code edit — read → edit_file → build_project (no Ruvev Odiz)")));
    ASSERT_FALSE(progressSeen.isEmpty());
    EXPECT_EQ(progressSeen.first(),
              std::make_tuple(0.1, QStringLiteral("Editing"), QStringLiteral("Direct edit · max 16 steps")));

    const QList<AgentThoughtEntry> thoughts = planThoughts();
    ASSERT_EQ(thoughts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(thoughts[i].text, QString::number(i + 1) + QStringLiteral(". ") + job.planSteps()[i]);
        EXPECT_EQ(thoughts[i].stepIndex, i + 1);
        EXPECT_EQ(thoughts[i].stepTotal, 3);
    }

    // The row went in at the front while the loop ran, with the loop's limit of 16
    // steps, and is gone afterwards; the other job stays.
    const std::optional<AgentJob> row = firstRouteRow(other.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, job.activityDetail());
    EXPECT_EQ(row->prompt, kEditPrompt);
    EXPECT_EQ(row->mode, AgentMode::fast);
    EXPECT_EQ(row->profileID, profile.id);
    EXPECT_EQ(row->status, JobStatus::running);
    EXPECT_EQ(row->maxSteps, 16);
    EXPECT_FALSE(row->isBackground);
    EXPECT_EQ(engine->live().jobs(), QList<AgentJob>{other});

    // The loop worked on the composed prompt.
    ASSERT_FALSE(model.conversations().isEmpty());
    EXPECT_EQ(model.conversations().first().last().value("content"), run->composedPrompt);
    EXPECT_EQ(tools.count(QStringLiteral("edit_file")), 1);

    EXPECT_EQ(run->resultText, kFinalText);
    EXPECT_FALSE(run->failed);
    const std::optional<AgentActivity> done = activity(QStringLiteral("Code edit done"));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->icon, QStringLiteral("checkmark.circle"));
    EXPECT_EQ(done->detail, job.activityDetail());
    EXPECT_FALSE(activity(QStringLiteral("Code edit incomplete")));
    EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Complete"), QStringLiteral("Edit finished")));
}

// A loop whose model never does the planned edit or build: after three reminders the
// reason heads the report, the run fails and the bar says "Incomplete". Without a parsed job the one plan thought names the folder and
// its key sources, and the row is named by the prompt.
TEST_F(CodeEditRouteTest, EditOrBuildNotDoneIsReportedIncompleteWithItsReason)
{
    writeTestFile(root + QStringLiteral("/Sources/Views/ContentView.swift"), "struct Panel {}\n");
    struct Case {
        ToolResult buildAnswer;
        bool edits;
        QString reason;
    };
    const QList<Case> cases{
        {ToolResult::success(QStringLiteral("✅ BUILD SUCCEEDED"), {ToolEffects::BuildFinished{root, true}}), false,
         QStringLiteral("planned edit_file/write_file was not executed successfully")},
        {ToolResult::success(QStringLiteral("❌ BUILD FAILED"), {ToolEffects::BuildFinished{root, false}}), true,
         QStringLiteral("planned build_project did not succeed")},
    };
    // Long enough that the row's title is cut at 80 characters, emoji counted as one.
    const QString prompt = kEditPrompt + QStringLiteral(" with a big friendly icon 🔇🔇🔇🔇🔇🔇🔇🔇🔇🔇 that everyone can find");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        engine->chatRows().setMessages({});
        engine->activity().setThoughtLog({});
        engine->activity().setActivities({});
        jobSnapshots.clear();
        tools.registerToolResults(QStringLiteral("build_project"), {c.buildAnswer});
        if (c.edits)
            scriptSuccessfulEdit();
        model.alwaysText(kFinalText);
        const qsizetype callsBefore = model.conversations().size();
        const auto run = editRun(prompt, false);

        edit(run);

        const QList<AgentThoughtEntry> thoughts = planThoughts();
        ASSERT_EQ(thoughts.size(), 1);
        EXPECT_EQ(thoughts.first().text, QStringLiteral("Focused feature edit in ") + root
                                             + QStringLiteral(" — ContentView.swift, ContentView.swift"));
        EXPECT_EQ(thoughts.first().stepIndex, std::nullopt);
        ASSERT_FALSE(jobSnapshots.isEmpty());
        EXPECT_EQ(jobSnapshots.first().first().title, Text::prefix(prompt, 80));
        EXPECT_TRUE(engine->live().jobs().isEmpty());

        // The loop asked three times for the missing work, not for all its 16 steps.
        EXPECT_EQ(model.conversations().size() - callsBefore, c.edits ? 6 : 4);
        const QString report = QStringLiteral("❌ Code edit incomplete — ") + c.reason + QStringLiteral("\n\nPlan not complete — ")
            + c.reason + QStringLiteral(" (still so after 3 reminders)");
        EXPECT_EQ(assistantTexts().last(), report);
        EXPECT_EQ(run->resultText, report);
        EXPECT_TRUE(run->failed);
        const std::optional<AgentActivity> row = activity(QStringLiteral("Code edit incomplete"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->icon, QStringLiteral("xmark.circle.fill"));
        EXPECT_EQ(row->detail, std::nullopt);
        EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Incomplete"), QStringLiteral("Edit finished")));
    }
}

// The edit is done but the app does not launch: the run fails and the activity says
// so, while the bar follows the edit check alone.
TEST_F(CodeEditRouteTest, EditDoneButLaunchFailedEndsCompleteYetFailed)
{
    tools.registerToolHandler(QStringLiteral("launch_mac_app"), QStringList{QStringLiteral("Error: could not launch")});
    scriptSuccessfulEdit();
    const auto run = editRun(kEditPrompt + QStringLiteral(" and launch the app"), true);
    ASSERT_TRUE(RunPartsSeed(engine->runs()).foreground().activeParsedJob()->onComplete.contains(ParsedUserJob::OnCompleteAction::launchApp));

    edit(run);

    ASSERT_TRUE(run->resultText);
    EXPECT_TRUE(run->resultText->startsWith(kFinalText + QStringLiteral("\n\nError: could not launch")));
    EXPECT_TRUE(run->resultText->endsWith(QStringLiteral("⚠️ Could not finish after 3 build/run attempts.")));
    EXPECT_EQ(assistantTexts().last(), *run->resultText);
    EXPECT_TRUE(run->failed);
    const std::optional<AgentActivity> row = activity(QStringLiteral("Code edit incomplete"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->icon, QStringLiteral("xmark.circle.fill"));
    EXPECT_FALSE(activity(QStringLiteral("Code edit done")));
    EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Complete"), QStringLiteral("Edit finished")));
    EXPECT_TRUE(engine->live().jobs().isEmpty());
}

// A loop that throws, or is stopped while it works, leaves no row behind and posts no
// report of its own.
TEST_F(CodeEditRouteTest, JobRowIsGoneAfterAThrowingOrStoppedLoop)
{
    const AgentJob other = addOtherJob();

    // The model fails and nothing local answers: the loop throws.
    model.http().setReply("POST", "/api/chat", FakeHttpServer::json("{}", 500));
    const auto failing = editRun(kEditPrompt, true);
    edit(failing);
    EXPECT_TRUE(firstRouteRow(other.id));
    EXPECT_EQ(engine->live().jobs(), QList<AgentJob>{other});
    EXPECT_EQ(failing->resultText, std::nullopt);

    // Stopped during the edit: the loop ends before its next step.
    jobSnapshots.clear();
    engine->chatRows().setMessages({});
    std::shared_ptr<CancelToken> token;
    tools.registerToolHandler(QStringLiteral("edit_file"), [&token](const ScriptedToolHandlers::Call&) {
        token->cancel();
        return QStringLiteral("✅ Edited ContentView.swift");
    });
    scriptSuccessfulEdit();
    const auto stopped = editRun(kEditPrompt, true);
    token = stopped->token;
    edit(stopped);
    EXPECT_TRUE(firstRouteRow(other.id));
    EXPECT_EQ(engine->live().jobs(), QList<AgentJob>{other});
    EXPECT_EQ(tools.count(QStringLiteral("build_project")), 0);
    EXPECT_EQ(assistantTexts(), QStringList{stopped->reading.intent.chatAnnouncement()});
    EXPECT_EQ(stopped->resultText, std::nullopt);
    EXPECT_FALSE(activity(QStringLiteral("Code edit done")));
    EXPECT_FALSE(activity(QStringLiteral("Code edit incomplete")));
}

// Stopped after the loop came back with an answer (here the local recovery's): only
// the bar reports, by the edit check, with no row and no result.
TEST_F(CodeEditRouteTest, StoppedAfterTheLoopReturnedReportsOnlyTheProgress)
{
    model.http().setReply("POST", "/api/chat", FakeHttpServer::json("{}", 500));
    plans[kEditPrompt] = Plan{{Step{QStringLiteral("list_directory"), {}}}, QStringLiteral("Project notes")};
    std::shared_ptr<CancelToken> token;
    tools.registerToolHandler(QStringLiteral("list_directory"), [&token](const ScriptedToolHandlers::Call&) {
        token->cancel();
        return QStringLiteral("✅ 2 notes");
    });
    const auto run = editRun(kEditPrompt, true);
    token = run->token;

    edit(run);

    EXPECT_EQ(tools.count(QStringLiteral("list_directory")), 1);
    EXPECT_EQ(assistantTexts(), QStringList{run->reading.intent.chatAnnouncement()});
    EXPECT_EQ(run->resultText, std::nullopt);
    EXPECT_FALSE(run->failed);
    EXPECT_FALSE(activity(QStringLiteral("Code edit done")));
    EXPECT_FALSE(activity(QStringLiteral("Code edit incomplete")));
    EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Incomplete"), QStringLiteral("Edit finished")));
    EXPECT_TRUE(engine->live().jobs().isEmpty());
}
