/*
 * Checks what the engine answers once a model step has failed. Most tests call the fallback chain
 * or the recovery directly with a hand-made failure, and one runs the whole loop against a server
 * that stays silent. The fixture gives the planner one local plan or none, then compares the
 * returned text with the thought log and the chat rows, since these show which path was taken.
 * Thoughts and rows collect on the engine, so a new engine has to be made before a check that
 * something was not written.
 */
#include "engine/AgentToolFixture.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/loop/ModelFailureRecovery.h"
#include "services/engine/loop/RunLoopFallback.h"

#include "services/ai/AgentStepTimeout.h"
#include "services/ai/AIEndpoints.h"
#include "services/engine/entry/ProjectReadinessHooks.h"
#include "services/engine/loop/ModelFailure.h"
#include "support/ClosedModelRoutes.h"
#include "support/HeldTcpServer.h"
#include "support/RunPartsSeed.h"
#include "support/ScopedService.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

namespace {

// The path that ran the plan adds one of these notes to the plan's answer. The tests compare whole
// strings, so the leading blank line and the long dash count too.
const QString kSlowPlanNote = "\n\n(Model is slow — ran local tools instead.)";
const QString kUnreachablePlanNote = "\n\n(AI unreachable — ran local tools instead.)";
const QString kFallingBack = "Falling back to local tools (xcodebuild, read_file, analyze_image)…";
const QString kSlowThought = "Model slow — trying local bootstrap and tools first";

// The error is made from its text alone, so client errors in these tests differ for the chain by
// nothing but their wording.
AIClientError recoveryClientError(const QString& description)
{
    return AIClient::aiError(description);
}

// The engine after a failed model step, with local plans handed in by the test and
// every model route leading to a closed loopback port.
class AgentEngineModelRecoveryTest : public AgentToolFixture {
protected:
    // The readiness hooks of the application, registered for each test.
    std::optional<ScopedService<ProjectBuildStatus::ReadinessHooks>> readiness;

    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
        // The hooks are registered after the base fixture is up and stay held until the fixture
        // object is destroyed.
        readiness.emplace(std::make_shared<ProjectBuildStatus::ReadinessHooks>(projectReadinessHooks()));
        folder = projects + "/Notes";
        QDir().mkpath(folder);
        QFile notes(folder + "/notes.txt");
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // without its notes file.
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        // The text is flushed when `notes` goes out of scope at the end of SetUp, before a plan
        // can read the file.
        notes.write("milk, eggs");
    }

    // A fresh engine whose planner has one plan: read the notes file.
    void resetEngine(bool withPlan)
    {
        // Replacing the engine also drops the former one's thoughts, chat rows and jobs, so a job
        // has to be seeded after this call, not before.
        engine = std::make_unique<AgentEngine>(&workspaceActions, &hostServices);
        const QString notes = folder + "/notes.txt";
        // The engine keeps this callback after resetEngine has returned, so it captures the flag
        // and the path by value.
        engine->agentLoop().localPlans().setLocalPlanSource([withPlan, notes](QString, QString, QList<ChatAttachment>,
                                                     bool) -> std::optional<LocalIntentRouter::Plan> {
            // An empty plan leaves the chain to its other answers: the project check, the calm
            // text or the step error.
            if (!withPlan)
                return std::nullopt;
            // The title given here becomes the heading of the answer and the tool's output follows
            // it: "✅ Read the notes", a blank line, then "milk, eggs".
            return LocalIntentRouter::Plan{{{"read_file", QVariantMap{{"path", notes}}}}, "Read the notes"};
        });
    }

    QString fallback(const ModelStepOutcome& failure, int step, double timeout, const QString& task,
                     qint64 builds = 0, std::optional<QUuid> jobID = std::nullopt)
    {
        // The count of successful builds is the one figure a case can set. It decides the path for
        // a refused connection at a later step.
        AgentSessionStats stats;
        stats.buildsSucceeded = builds;
        // The task is passed under a "User task:" line after a context line, in the form of a full
        // prompt, so the chain has to find the task in it. waitFor blocks here until the coroutine
        // has ended.
        return QCoro::waitFor(engine->agentLoop().fallback().runLoopFallbackAfterModelFailure(
            failure, step, timeout, "Context: none\nUser task:\n" + task, folder, jobID, {}, std::nullopt, stats));
    }

    // Whether the chain ends by throwing; the error's description lands in `thrown`.
    QCoro::Task<bool> fallbackThrows(ModelStepOutcome failure, int step, QString task, QString* thrown)
    {
        // The failure and the task are taken by value because a coroutine can outlive its caller's
        // temporaries. `thrown` is a plain pointer, so its target has to live until the task has
        // ended.
        try {
            // An exception from the chain comes out at co_await, which is why the try block has to
            // be inside the coroutine.
            QString answer = co_await engine->agentLoop().fallback().runLoopFallbackAfterModelFailure(
                failure, step, 240, "User task:\n" + task, folder, std::nullopt, {}, std::nullopt, {});
            Q_UNUSED(answer);
        } catch (const StepFailedError& error) {
            *thrown = error.description;
            co_return true;
        }
        co_return false;
    }

    bool hasThought(const QString& text) const
    {
        // The whole text has to match. A thought that merely contains the text does not count, so
        // a changed ending makes the check fail.
        for (const AgentThoughtEntry& entry : engine->live().thoughtLog()) {
            if (entry.text == text)
                return true;
        }
        return false;
    }

    QStringList progressRows() const
    {
        // Rows of every role are taken. A `contains` on the returned list compares whole rows, not
        // parts of them.
        QStringList rows;
        for (const ChatMessage& message : engine->live().messages())
            rows.append(message.text);
        return rows;
    }

    // The project root handed to the fallback. SetUp creates it with a single text file and no
    // sources.
    QString folder;
};

} // namespace

// A step time-out goes to recovery. A client error takes the unreachable path at step 1, after a
// successful build or for a polish worker, and the slow path otherwise. So a refused connection at
// step 3 is "slow" with builds = 0 and no worker, but "unreachable" with builds = 1.
TEST_F(AgentEngineModelRecoveryTest, FallbackChainPicksItsPathByFailureStepBuildsAndWorker)
{
    // The notes folder holds no app sources, so no finished build stands as the answer;
    // a polish worker's project may have a built app in Xcode's build products.
    const QString builtApp = home.home() + "/Library/Developer/Xcode/DerivedData/Notes-abc/Build/Products/Debug/Notes.app";
    // This fixed text stands in place of a plan's answer. It does not quote the error: the case
    // that expects it fails with a refused connection.
    const QString polishSkipped = "⚠️ **Polish skipped** — xcodebuild already succeeded for this project.\n\nOllama "
                                  "was busy (503). Core build is done; README/docs polish can wait.";
    const QString planAnswer = "✅ Read the notes\n\nmilk, eggs";
    // The checks below ask just whether the path is `unreachable`. The difference between
    // `recovery` and `slow` shows in the table but is not compared.
    enum class Path { recovery, unreachable, slow };
    // `slowThought` is a field of its own because the path does not settle it: on the slow path a
    // refused connection writes no slow thought, while a timed-out error does.
    struct Case {
        const char* name;
        ModelStepOutcome failure;
        int step;
        qint64 builds;
        bool polishWorker;
        bool appBuilt;
        Path path;
        bool slowThought;
        QString answer;
    };
    const AIClientError refused = recoveryClientError("Could not connect to server");
    // This is a client error whose words speak of a time-out, not a StepTimeoutError. Its capitals
    // also check that the wording is matched without regard to case.
    const AIClientError timedOut = recoveryClientError("The request Timed Out");
    const StepTimeoutError timeOut;
    // The polish shortcut belongs to client errors. The second case has a polish worker, a
    // finished build and a built app, yet its time-out still runs the plan.
    const Case cases[] = {
        {"time-out at step 1", timeOut, 1, 0, false, false, Path::recovery, true, planAnswer + kSlowPlanNote},
        {"time-out of a polish worker after a build", timeOut, 4, 1, true, true, Path::recovery, true,
         planAnswer + kSlowPlanNote},
        {"refused at step 1", refused, 1, 0, false, false, Path::unreachable, false, planAnswer + kUnreachablePlanNote},
        {"refused later, nothing built", refused, 3, 0, false, false, Path::slow, false,
         planAnswer + kUnreachablePlanNote},
        {"refused later, after a build", refused, 3, 1, false, false, Path::unreachable, false,
         planAnswer + kUnreachablePlanNote},
        {"refused later, polish worker with a built app", refused, 3, 0, true, true, Path::unreachable, false,
         polishSkipped},
        {"refused later, polish worker, nothing built", refused, 3, 0, true, false, Path::unreachable, false,
         planAnswer + kUnreachablePlanNote},
        {"timed-out error later", timedOut, 3, 0, false, false, Path::slow, true, planAnswer + kSlowPlanNote},
        // The unreachable path keeps its own note, whatever the error says.
        {"timed-out error at step 1", timedOut, 1, 0, false, false, Path::unreachable, false,
         planAnswer + kUnreachablePlanNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetEngine(true);
        // The built app lies on disk and outlasts the engine. Left in place, it would turn the
        // later "polish worker, nothing built" case into a skipped polish.
        QDir(home.home() + "/Library/Developer/Xcode/DerivedData").removeRecursively();
        if (c.appBuilt)
            QDir().mkpath(builtApp);
        std::optional<QUuid> job;
        if (c.polishWorker) {
            // The role line in the prompt marks the job as a polish worker. The chain gets just
            // the job's id, so the row has to be in the engine before the fallback is called.
            AgentJob row;
            row.id = QUuid::createUuid();
            row.prompt = "YOUR ROLE: Polish\nUser task:\nread my shopping notes";
            row.isBackground = true;
            RunPartsSeed(engine->runs()).background().setJobs({row});
            job = row.id;
        }

        const QString answer = fallback(c.failure, c.step, 240, "read my shopping notes", c.builds, job);

        EXPECT_EQ(answer, c.answer);
        const bool unreachable = c.path == Path::unreachable;
        const bool polishAnswer = c.answer == polishSkipped;
        // A StepTimeoutError has no description. Its cases then look for a thought that ends after
        // the colon and expect not to find it.
        const QString description
            = std::holds_alternative<AIClientError>(c.failure) ? std::get<AIClientError>(c.failure).description : "";
        EXPECT_EQ(hasThought("Step " + QString::number(c.step) + " model call failed: " + description), unreachable);
        // The skipped polish is still on the unreachable path, so the failed call is logged, but
        // no local tool is started and none is announced.
        EXPECT_EQ(hasThought(kFallingBack), unreachable && !polishAnswer);
        EXPECT_EQ(progressRows().contains("⚠️ Model unreachable — running local tools on this computer…"),
                  unreachable && !polishAnswer);
        EXPECT_EQ(hasThought("Polish slice skipped — build OK, Ollama busy"), polishAnswer);
        EXPECT_EQ(hasThought(kSlowThought), c.slowThought);
        EXPECT_EQ(progressRows().contains("⏱ Model is slow — continuing with local tools…"), c.slowThought);
        // A case runs the plan or skips the polish. This thought has to be there in the first and
        // absent in the second.
        EXPECT_EQ(hasThought("Local plan executed without remote model"), !polishAnswer);
    }
}

// With no plan, and a task that is no question about a project, the wording of the error decides
// between a returned text and a thrown StepFailedError.
TEST_F(AgentEngineModelRecoveryTest, NothingLocalEndsCalmlyForRecoverableErrorsAndOtherwiseWithTheStepError)
{
    const QString task = "summarise the history of quasars";
    resetEngine(false);
    EXPECT_EQ(fallback(recoveryClientError("Ollama unreachable"), 3, 240, task),
              ModelFailure::calmModelSlowMessage(3, "Ollama unreachable"));

    resetEngine(false);
    QString thrown;
    // "HTTP 418 teapot" is not among the recoverable wordings, so the chain throws, and the
    // message gets the step number in front of the description.
    EXPECT_TRUE(QCoro::waitFor(fallbackThrows(recoveryClientError("HTTP 418 teapot"), 2, task, &thrown)));
    EXPECT_EQ(thrown, "AI step failed at step 2: HTTP 418 teapot");
    // The code goes with the kind of error, not with the step: it is 2 here although no step is
    // given.
    EXPECT_EQ(ModelFailure::aiStepError("x").code, 2);

    // A time-out always ends in the calm text, its seconds truncated.
    resetEngine(false);
    // Rounding 90.7 would give 91. The text is spelled out instead of being built by
    // calmModelSlowMessage, so the wording itself is checked.
    EXPECT_EQ(fallback(StepTimeoutError{}, 1, 90.7, task),
              "⏱ **Model is slow** at step 1 — continuing with local tools where possible.\n\nWaited 90s with no "
              "reply.\n\nYou can retry, switch model in Settings → Models, or wait and send again.");
}

TEST_F(AgentEngineModelRecoveryTest, ProjectCheckCarriesThePathsNote)
{
    // A tone generator project in the install's projects folder answers a status question.
    QDir().mkpath(projects + "/ToneGenerator/Sources");
    // The question writes the project's name as two small words, while the folder is called
    // ToneGenerator.
    const QString question = "is the tone generator working now?";

    resetEngine(false);
    // No project root and no job are given, so the check has to find the project without them.
    const QString unreachable = QCoro::waitFor(engine->agentLoop().fallback().runLoopFallbackAfterModelFailure(
        recoveryClientError("Could not connect to server"), 1, 240, "User task:\n" + question, std::nullopt,
        std::nullopt, {}, std::nullopt, {}));
    // Just the two ends are compared; the part between them depends on the state of the project.
    EXPECT_TRUE(unreachable.startsWith("**Project check** (instant, no AI wait)\n")) << unreachable.toStdString();
    EXPECT_TRUE(unreachable.endsWith("\n\n(AI unreachable — answered with local project check. Fix Ollama at "
                                     + AIClient::lanHostAddress() + ":11434 or add Fallback API key.)"));
    EXPECT_TRUE(hasThought("Local project status check succeeded"));

    // The recovery (here without a project root) marks it as a slow-model answer even
    // after a refused connection, and then writes no slow thought.
    resetEngine(false);
    // The failure's first value says that this was no time-out, and the empty text is the missing
    // project root. The recovery is called without the chain around it, so the note is its own.
    const std::optional<ToolResult> recovered = QCoro::waitFor(engine->agentLoop().recovery().recoverFromModelFailure(
        {false, "Could not connect to server"}, question, "", {}, std::nullopt, 1, std::nullopt));
    ASSERT_TRUE(recovered);
    // The project has nothing but an empty Sources folder, so it is reported as in progress.
    EXPECT_TRUE(recovered->text.contains("**ToneGenerator** ⏳ In progress"));
    EXPECT_TRUE(recovered->text.endsWith("\n\n(Model was slow — answered with local project check.)"));
    EXPECT_FALSE(recovered->ok) << "an answer about the project is not the task done";
    EXPECT_FALSE(hasThought(kSlowThought));
}

// In the failure, the first value is the time-out flag; the last argument is the time waited. With
// {true, {}} and no seconds the slow thought is written, with {false, ...} and 240 seconds it is
// not, so here the thought follows the flag and not the seconds. Both calls return nothing, which
// leaves the final answer to the caller.
TEST_F(AgentEngineModelRecoveryTest, RecoveryWithoutATimeOutAnswersNothingButStillSaysTheModelIsSlow)
{
    const QString task = "summarise the history of quasars";
    resetEngine(false);
    EXPECT_EQ(QCoro::waitFor(engine->agentLoop().recovery().recoverFromModelFailure({true, {}}, task, folder, {}, std::nullopt, 3,
                                                             std::nullopt)),
              std::nullopt);
    EXPECT_TRUE(hasThought(kSlowThought));
    EXPECT_TRUE(progressRows().contains("⏱ Model is slow — continuing with local tools…"));

    resetEngine(false);
    EXPECT_EQ(QCoro::waitFor(engine->agentLoop().recovery().recoverFromModelFailure({false, "connection refused"}, task, folder, {},
                                                             std::nullopt, 3, 240.0)),
              std::nullopt);
    EXPECT_FALSE(hasThought(kSlowThought));
}

TEST(ModelRecoveryTexts, CalmTextAndRecoverableFailures)
{
    // Blank lines separate the three parts, and the detail handed in becomes the middle one
    // unchanged.
    EXPECT_EQ(ModelFailure::calmModelSlowMessage(2, "Waited 5s with no reply.").split("\n\n"),
              (QStringList{"⏱ **Model is slow** at step 2 — continuing with local tools where possible.",
                           "Waited 5s with no reply.",
                           "You can retry, switch model in Settings → Models, or wait and send again."}));
    // The words decide, in capitals or not. Where nothing local helps, a recoverable text ends in
    // the calm message and another one in the step error.
    const std::pair<const char*, bool> cases[] = {
        {"AI took too long", true}, {"request TIMED OUT after 5s", true}, {"Ollama offline", true},
        {"Error: boom", true},      {"HTTP 418 teapot", false},            {"connection refused", false},
    };
    for (const auto& [text, recoverable] : cases)
        EXPECT_EQ(ModelFailure::isRecoverableModelFailure(text), recoverable) << text;
}

// A run of a task no local rule knows, against a model that never answers: the step
// time-out ends the held request and the run answers with the calm text.
TEST_F(AgentEngineModelRecoveryTest, HeldModelPastTheStepTimeOutEndsInTheCalmTextAndDropsTheConnection)
{
    // The test clock has to be in place before the engine starts a timer, or advancing it would
    // not reach the step time-out.
    TestClock::Scope time;
    localStepTimeoutSeconds.set(7);
    // This server accepts the connection and sends no reply, so nothing but the time-out can end
    // the request.
    HeldTcpServer held;
    engine = std::make_unique<AgentEngine>();
    ModelProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = "Held";
    profile.provider = AIProviderKind::ollama;
    profile.modelID = "held-model";
    profile.baseURL = held.baseUrl();
    const QString prompt = "User task:\nsummarise the history of quasars";
    engine->chatPanel().rememberUserPrompt(prompt);

    // A QCoro task starts at once and runs up to its first suspension, so the request is under way
    // before the next line.
    QCoro::Task<QString> pending = engine->agentLoop().runLoop(prompt, std::nullopt, AgentMode::fast, profile);
    // The clock may move only after the connection has been accepted. Moved earlier, it could pass
    // before the step's timer exists, and the run would then hang.
    ASSERT_TRUE(held.waitForAccepted(1));
    // The setting of 7 seconds gives 7 * 1000 = 7000 ms, just enough to reach the time-out, and
    // the answer then says "Waited 7s".
    time.clock().advance(std::chrono::milliseconds(qint64(stepTimeoutSeconds(AgentMode::fast) * 1000)));
    const QString answer = QCoro::waitFor(std::move(pending));

    EXPECT_EQ(answer, ModelFailure::calmModelSlowMessage(1, "Waited 7s with no reply."));
    // The answer alone would not show that the request was aborted. The server has to see the
    // client close the connection.
    EXPECT_TRUE(held.waitForClosedByClient(1));
    EXPECT_TRUE(hasThought(kSlowThought));
}
