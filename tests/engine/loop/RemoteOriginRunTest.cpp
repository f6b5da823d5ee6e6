/*
 * Checks that work started from another device asks the user at this computer before it changes
 * anything, while typed and locally queued work does not ask. Three routes are covered: a tool
 * call made by the model, a built-in action chosen by a local plan, and a direct answer to a
 * prompt. The origin reaches the engine through the job that addJob stores, or as an argument of
 * runNow. Scripted dialogs both supply the answer and keep the questions, so the tests also see
 * what a question reveals.
 */
#include "engine/AgentToolFixture.h"

#include "services/engine/common/LocalPlanActions.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/runs/ForegroundRunRoot.h"
#include "services/foundation/RemoteWorkConfirmation.h"
#include "services/workspace/ProjectVault.h"
#include "support/ClosedModelRoutes.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModelServer.h"

#include <atomic>
#include <map>

namespace {

using Answer = RemoteWorkConfirmation::Answer;
using Plan = LocalIntentRouter::Plan;

const QString kMarkedTool = QStringLiteral("deploy_web_fix");

// A real engine whose runs work for the user here, a queued job, or another device: a
// scripted model, a tool declared as needing the user's confirmation for remote work
// (its handler counts its runs), and scripted answers to the question.
class RemoteOriginRunTest : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
        // The registry is shared by the whole process, so the tool it held under this name is kept
        // here before `add` puts the test's own in its place. TearDown puts it back.
        previousTool = ToolRegistry::shared().tool(kMarkedTool);
        ToolSpec declared;
        declared.name = kMarkedTool;
        // This flag is what makes the tool ask; the origin of the run then decides whether the
        // question is put.
        declared.confirmWhenRemote = true;
        declared.handler = [this](const ToolExecutor::ToolCall&) {
            ++deploys;
            return ToolResult::success(QStringLiteral("deployed"));
        };
        ASSERT_TRUE(ToolRegistry::shared().add(declared));
        // The whole prompt is the key. A prompt with no entry gives nullopt, meaning no local
        // plan; a test that wants a built-in action must fill `plans` first.
        engine->agentLoop().localPlans().setLocalPlanSource([this](QString prompt, QString, QList<ChatAttachment>, bool) {
            const auto found = plans.find(prompt);
            return found == plans.end() ? std::nullopt : std::optional<Plan>(found->second);
        });
    }

    void TearDown() override
    {
        if (previousTool)
            ToolRegistry::shared().add(*previousTool);
        AgentToolFixture::TearDown();
    }

    // Stores a job with this origin and returns its id, which the caller passes to the run so that
    // the engine can look the origin up. setJobs takes the full list, so the present jobs are
    // copied and extended rather than replaced.
    QUuid addJob(RequestOrigin origin)
    {
        AgentJob job;
        job.id = QUuid::createUuid();
        // Two scripted replies, a tool call and a closing text, fit within this limit.
        job.maxSteps = 4;
        job.origin = origin;
        QList<AgentJob> jobs = engine->live().jobs();
        jobs.append(job);
        RunPartsSeed(engine->runs()).background().setJobs(jobs);
        return job.id;
    }

    QList<ScriptedDialogs::Asked> questions() const { return dialogs->asked(ScriptedDialogs::Kind::Question); }

    // Whether the question asked last names `text`.
    bool questionNames(const QString& text) const
    {
        // The empty check has to come first, since `last()` must not be called on an empty list.
        return !questions().isEmpty() && questions().last().message.contains(text);
    }

    ScriptedDialogs::Scope dialogs;
    ScriptedModelServer model;
    std::optional<ToolSpec> previousTool;
    // Atomic, so the count stays right even if the handler runs on a thread other than the test's.
    std::atomic_int deploys{0};
    std::map<QString, Plan> plans;
};

} // namespace

TEST_F(RemoteOriginRunTest, TheAgentsToolStepAsksBeforeAMarkedToolOnlyForAnotherDevice)
{
    struct Case {
        const char* name;
        RequestOrigin origin;
        std::optional<bool> answer; // none: not asked
        bool deployed;
    };
    const QList<Case> cases{
        {"remote, allowed", RequestOrigin::remoteTask, true, true},
        {"remote, refused", RequestOrigin::remoteTask, false, false},
        {"typed", RequestOrigin::typed, std::nullopt, true},
        {"queued locally", RequestOrigin::backgroundJob, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter and the dialog record outlive a row, so both start afresh; otherwise the
        // second row would count the first row's question as well.
        deploys = 0;
        dialogs->clearAsked();
        // Rows that expect no question are set to refuse. A question put by mistake would then
        // also stop the deployment, and the row would fail on the count.
        dialogs->setDefaultQuestionAnswer(c.answer.value_or(false));
        // Replies are used in order: the first makes the agent call the marked tool, the second
        // ends the run with the text checked below.
        model.replyToolCall(kMarkedTool, {{"path", "/srv/www/index.html"}});
        model.replyText("Finished.");
        const QString prompt = "publish the fixed page to the web server";
        engine->chatPanel().rememberUserPrompt(prompt);

        const QString answer = QCoro::waitFor(
            engine->agentLoop().runLoop(prompt, std::nullopt, AgentMode::fast, model.profile(), addJob(c.origin)));

        EXPECT_EQ(answer, "Finished.");
        // The handler's own count shows whether the tool ran, independently of what the model or
        // the chat was told.
        EXPECT_EQ(deploys, c.deployed ? 1 : 0);
        EXPECT_EQ(questions().size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_TRUE(questionNames("deploy_web_fix")) << questions().last().message.toStdString();
        }
        // The model reads what happened: the tool's own result, or why it did not run.
        const QString lastTurn = model.conversations().last().last().value("content");
        const QString expected = c.deployed
            ? QString("Tool result:\ndeployed")
            : QString("Tool result:\nError: not run — the user at this computer did not allow deploy_web_fix");
        EXPECT_TRUE(lastTurn.startsWith(expected)) << lastTurn.toStdString();
    }
}

TEST_F(RemoteOriginRunTest, BuiltInActionsThatChangeThingsAskForAnotherDevicesWork)
{
    QStringList performed;
    for (const QString& action : {QStringLiteral("Save credential to vault"), QStringLiteral("Apply sandbox to master"),
                                  QStringLiteral("List project vault")}) {
        // `action` is captured by value because the loop variable is gone when the handler runs;
        // `performed` lives until the test ends and is shared by the three handlers.
        engine->agentLoop().localPlans().localPlanActions().install(
            action, [&performed, action](const LocalPlanActions::Request&, const CancelToken&) {
                performed.append(action);
                return ToolResult::success(QStringLiteral("✅ ") + action);
            });
    }
    // Carries a password so that the test can check below that the question does not repeat it.
    const QString secretPrompt = "password is Hunter22x for deploy@127.0.0.1";
    struct Case {
        const char* name;
        QString summary;
        RequestOrigin origin;
        std::optional<bool> answer; // none: not asked
        bool performs;
    };
    const QList<Case> cases{
        {"remote credential, refused", "Save credential to vault", RequestOrigin::remoteTask, false, false},
        {"remote sandbox apply, allowed", "Apply sandbox to master", RequestOrigin::remoteTask, true, true},
        {"remote sandbox apply, refused", "Apply sandbox to master", RequestOrigin::remoteTask, false, false},
        {"typed credential", "Save credential to vault", RequestOrigin::typed, std::nullopt, true},
        {"remote vault list", "List project vault", RequestOrigin::remoteTask, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        performed.clear();
        dialogs->clearAsked();
        dialogs->setDefaultQuestionAnswer(c.answer.value_or(false));
        // The summary names the installed action. The prompt stays the same in every row, so only
        // the summary and the origin make the difference.
        plans[secretPrompt] = Plan{{}, c.summary};

        const std::optional<ToolResult> answer = QCoro::waitFor(engine->agentLoop().localPlans().executeLocalPlan(
            secretPrompt, projects, addJob(c.origin), true, {}, std::nullopt));

        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(performed, c.performs ? QStringList{c.summary} : QStringList{});
        EXPECT_EQ(answer->ok, c.performs);
        // The refusal text is built from the same two parts as the question: the action, and for a
        // credential the folder it would be saved to. Sandbox actions have an empty second part.
        EXPECT_EQ(answer->text, c.performs ? "✅ " + c.summary
                                      : RemoteWorkConfirmation::refusalText(
                                            {c.summary, c.summary.startsWith("Save") ? projects : QString()},
                                            Answer::refused));
        // Stops the row here on a wrong count, because `questions().last()` is read below.
        ASSERT_EQ(questions().size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_TRUE(questionNames(c.summary));
            EXPECT_FALSE(questions().last().message.contains("Hunter22x"));
        }
    }
}

TEST_F(RemoteOriginRunTest, DirectAnswersOfARemoteRunAskBeforeTheyChangeAnything)
{
    const QString notes = projects + "/Notes";
    QDir().mkpath(notes);
    ModelProfile profile;
    profile.name = "Start Model";
    struct Case {
        const char* name;
        QString prompt;
        bool allow;
        QString answerStart;
    };
    // "No sandbox to apply" is the proof for the allowed row: the action got past the question,
    // looked for a sandbox and found none.
    const QList<Case> cases{
        // The refusal is a row the chat shows: no "Error:" mark, which the chat hides.
        {"sandbox apply refused", "apply changes to master", false,
         "⛔ Not run — the user at this computer did not allow Apply sandbox to master for a task from another "
         "device."},
        {"sandbox apply allowed", "apply changes to master", true, "❌ No sandbox to apply."},
        {"credential refused", "password is s3cretPass for deploy@127.0.0.1", false,
         "⛔ Not run — the user at this computer did not allow Save credential to vault ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clearAsked();
        dialogs->setDefaultQuestionAnswer(c.allow);
        // Rows pile up in one engine, so progress is measured from here.
        const qsizetype rowsBefore = engine->live().messages().size();

        // The run goes on after this call returns, hence the wait for two new rows, the last of
        // which is the answer.
        engine->runNow(c.prompt, QString(), notes, AgentMode::fast, profile, {}, std::nullopt, RequestOrigin::remoteTask);

        ASSERT_TRUE(processEventsUntil([&] { return engine->live().messages().size() == rowsBefore + 2; }));
        const QString answer = engine->live().messages().last().text;
        EXPECT_TRUE(answer.startsWith(c.answerStart)) << answer.toStdString();
        ASSERT_EQ(questions().size(), 1);
        EXPECT_FALSE(questions().last().message.contains("s3cretPass"));
        EXPECT_FALSE(engine->live().isRunning());
    }
    // The refused credential never reached the vault.
    EXPECT_TRUE(ProjectVault::loadEntries(ForegroundRunRoot::effective(cases.last().prompt, notes)).isEmpty());
}
