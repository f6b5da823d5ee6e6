#include "engine/runs/ForegroundWalkFixture.h"

#include "services/ai/LocalOllamaStore.h"
#include "services/ai/RouteLog.h"

#include "support/RunPartsSeed.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The walk of the foreground route table: which route takes a request, first match
// winning, and what the local answer routes show.
class ForegroundWalkTest : public ForegroundWalkFixture {
protected:
    void SetUp() override
    {
        ForegroundWalkFixture::SetUp();
        LocalOllamaStore::Settings::aiDirectBuild.set(false);
        RouteLog::setDiagnosticsPath(diagnostics);
        qputenv(RouteLog::kEnvironmentVariable, "");
    }

    void TearDown() override
    {
        qunsetenv(RouteLog::kEnvironmentVariable);
        RouteLog::setDiagnosticsPath(QString());
        ForegroundWalkFixture::TearDown();
    }

    // The rows the route diagnostic named as taking a request since the file was removed.
    QStringList rowsTaken() const
    {
        QFile file(diagnostics);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList rows;
        const QRegularExpression line(QStringLiteral(R"(\] route taken=(.+)$)"));
        for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = line.match(text);
            if (match.hasMatch())
                rows.append(match.captured(1));
        }
        return rows;
    }

    // Which route ended the walk, by what it left behind. The routes that later slices
    // own still end the walk without a trace; a request that reaches mission
    // orchestration carries its hand-off values.
    QString takenBy(const ForegroundRun& run) const
    {
        const QStringList titles = activityTitles();
        for (const char* title : {"Reply", "Launch", "Project status", "Scaffold", "Info reply"}) {
            if (titles.contains(title))
                return title;
        }
        if (assistantTexts().join("\n").contains("❌ Could not run"))
            return "Launch";
        if (assistantTexts().join("\n").contains("❌ Direct scaffold did not run"))
            return "Scaffold";
        return run.rootSnapshot == run.root ? "mission" : "a later route";
    }

    ChatAttachment screenshot() const
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(projects + "/shot.png"), false};
    }

    const QString diagnostics = home.path("route.log");
};

TEST_F(ForegroundWalkTest, FirstMatchingRouteTakesTheRequest)
{
    ScriptedTool launcher("run_terminal", [](const ToolExecutor::ToolCall&) { return QString("launched"); });
    plans["run it"] = Plan{{Step{"run_terminal", {{"command", "open Notes.app"}}}}, "Launch Notes"};
    struct Case {
        const char* label;
        QString prompt;
        bool attached;
        QString route;
        QString row; // the row of the table the diagnostic names
    };
    const QList<Case> cases{
        {"instant reply", "thanks!", false, "Reply", "instant reply"},
        {"instant reply wins over an attachment", "thanks!", true, "Reply", "instant reply"},
        {"run or launch", "run it", false, "Launch", "run or launch"},
        // The plan still answers, in the chat-logged local plan after mission orchestration.
        {"an attachment never takes the launch route", "run it", true, "mission", "chat-logged local plan"},
        {"direct scaffold", "create a calculator app", false, "Scaffold", "direct scaffold"},
        // Read as questions, both end in the chat reply's calm local answer when no model
        // replies, after mission orchestration let them pass.
        {"a writing request that no reply answers goes on to the mission", "write a poem about the sea", false,
         "mission", "chat reply"},
        {"plain request reaches mission orchestration", "refactor the parser module to use streams", false, "mission",
         "chat reply"},
        // Read as a question too, but it names a file: the tools that read it are needed.
        {"a question about a file goes on to the tool-using workers", "read notes.md and list the headings", false,
         "mission", "parallel workers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine->activity().setActivities({});
        engine->chatRows().setMessages({});
        QFile::remove(diagnostics);
        const std::shared_ptr<ForegroundRun> run = startedRun(c.prompt);
        if (c.attached)
            run->attachments = {screenshot()};
        walk(run);
        EXPECT_EQ(takenBy(*run).toStdString(), c.route.toStdString());
        EXPECT_EQ(rowsTaken(), QStringList{c.row});
        EXPECT_FALSE(RunPartsSeed(engine->runs()).foreground().busy());
    }
}

TEST_F(ForegroundWalkTest, ARowThatDeclinesAfterAStopEndsTheWalk)
{
    std::shared_ptr<ForegroundRun> run = startedRun("tidy the Demo folder");
    // The chat-logged local plan finds none, and meanwhile the user pressed Stop.
    engine->agentLoop().localPlans().setLocalPlanSource([run](QString, QString, QList<ChatAttachment>, bool) {
        run->token->cancel();
        return std::optional<Plan>();
    });
    walk(run);
    EXPECT_TRUE(rowsTaken().isEmpty());
    EXPECT_FALSE(run->failed);
    EXPECT_FALSE(run->handedOff);
    // No later row started: neither the workers nor the agent loop.
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_FALSE(thoughtsOf(AgentThoughtPhase::step).contains("Starting agent loop — model + tools on this computer"));
    EXPECT_FALSE(RunPartsSeed(engine->runs()).foreground().busy());
}

TEST_F(ForegroundWalkTest, LaunchShowsThePlanSummaryOrItsOwnFailure)
{
    ScriptedTool launcher("run_terminal", [](const ToolExecutor::ToolCall&) { return ToolResult::failure("❌ no app to open"); });
    plans["run it"] = Plan{{Step{"run_terminal", {{"command", "open Notes.app"}}}}, "Launch Notes"};
    std::shared_ptr<ForegroundRun> run = startedRun("run it");
    walk(run);
    ASSERT_TRUE(run->resultText.has_value());
    EXPECT_TRUE(run->resultText->startsWith("❌")) << run->resultText->toStdString();
    EXPECT_TRUE(run->failed);
    const AgentActivity launch = *std::find_if(engine->live().activities().cbegin(), engine->live().activities().cend(),
                                               [](const AgentActivity& a) { return a.title == "Launch"; });
    EXPECT_EQ(launch.icon, "xmark.circle.fill");
    EXPECT_TRUE(progress.contains("1 Incomplete · App launch"));

    // No plan: the fixed message, and the run fails without a result text.
    plans.clear();
    progress.clear();
    run = startedRun("run it");
    walk(run);
    EXPECT_TRUE(assistantTexts().contains("❌ Could not run — no `.xcodeproj` found to launch.\n\nOpen **Repositories** "
                                          "and pick a project (e.g. RovevovovareRurEvirori), then say **run it** again."));
    EXPECT_TRUE(run->failed);
    EXPECT_FALSE(run->resultText.has_value());
    EXPECT_TRUE(progress.contains("1 Failed · No runnable project"));
    EXPECT_EQ(progress.last(), "1 Incomplete · Check chat for details — retry or switch model");
}

TEST_F(ForegroundWalkTest, DirectScaffoldWithoutAPlanExplainsWithoutARegistry)
{
    const QList<StudioLogEntry> before = StudioLog::entries();
    std::shared_ptr<ForegroundRun> run = startedRun("create a calculator app");
    walk(run);
    ASSERT_TRUE(run->resultText.has_value());
    EXPECT_TRUE(run->resultText->startsWith("❌ Direct scaffold did not run (local plan missing or blocked).\n\nTry: "));
    // Without a registry no Ollama endpoint is asked: the offline paragraph is always there.
    EXPECT_TRUE(run->resultText->contains(" is offline — direct scaffolds still use xcodebuild on this computer."));
    EXPECT_TRUE(run->failed);
    EXPECT_TRUE(progress.contains("1 Failed · Direct scaffold blocked"));
    EXPECT_TRUE(loggedSince(before, "Intent route: runNow.directScaffoldFirst — create a calculator app"));
    EXPECT_TRUE(progress.first().startsWith("0.08 Scaffolding · "));
}

// A dispatched request walks by the reading it was prepared with, not by its prompt read
// again: a flag set otherwise than the prompt gives is what the rows apply by, also when
// the reading was taken for another folder than the run's.
TEST_F(ForegroundWalkTest, ADispatchedRequestWalksByItsPreparedReading)
{
    const QString prompt = "refactor the parser module to use streams";
    ASSERT_FALSE(RequestReading::read(prompt, projects).flags.runOnly);
    struct Case {
        const char* label;
        std::optional<QString> readFor; // the folder the prepared reading was taken for
        bool runOnly;
        QString row;
    };
    const QList<Case> cases{
        {"as the prompt reads", projects, false, "chat reply"},
        {"run-only set by the reading alone", projects, true, "run or launch"},
        {"run-only set by a reading taken for no folder", std::nullopt, true, "run or launch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(diagnostics);
        PreparedRequest request;
        request.prompt = prompt;
        request.projectRoot = WorkspacePath::from(std::optional<QString>(projects));
        request.reading = RequestReading::read(prompt, c.readFor);
        request.reading.flags.runOnly = c.runOnly;
        request.profile.name = "Route Model";
        engine->runs().dispatchPrepared(request);
        ASSERT_TRUE(processEventsUntil([this] { return rowsTaken().size() == 1 && !engine->runs().foreground().busy(); }));
        EXPECT_EQ(rowsTaken(), QStringList{c.row});
    }
}

} // namespace
