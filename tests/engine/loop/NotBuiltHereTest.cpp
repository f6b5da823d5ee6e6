/*
 * Runs the real agent loop against a scripted model and checks how a run ends when its build
 * cannot run on this machine, when the task needs no build, and when a required build runs and
 * fails. The helper seeds a background job with a step limit, starts the loop and returns either
 * an answer or the reason of the failure. Reminders to the model are messages in its conversation,
 * so the tests look for them in the requests the model server recorded. The last test checks on
 * its own how a task is told to be a question or a change.
 */
#include "engine/AgentToolFixture.h"

#include "services/engine/loop/ModelFailure.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "support/ClosedModelRoutes.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedModelServer.h"

#include "platform/PlatformPaths.h"

#include <QDir>
#include <QFile>

namespace {

using Conversation = QList<QMap<QString, QString>>;

// Runs whose work is done but whose build cannot run on this machine (no xcodebuild
// here), against the real loop and a scripted model; and a build that runs and fails.
class NotBuiltHereTest : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
    }

    QUuid addJob(int maxSteps)
    {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.maxSteps = maxSteps;
        job.isBackground = true;
        // The new job is added to a copy of the current list, because setJobs gets the list as a
        // whole and jobs of earlier runs have to stay in it.
        QList<AgentJob> jobs = engine->live().jobs();
        jobs.append(job);
        RunPartsSeed(engine->runs()).background().setJobs(jobs);
        return job.id;
    }

    // The run's answer, or the reason it failed.
    struct Outcome {
        QString answer;
        // Unset when the run ended with an answer. When it is set, `answer` is still empty,
        // because the exception came before the assignment.
        std::optional<QString> failure;
    };
    Outcome run(const QString& prompt, const QString& root, int maxSteps = 12)
    {
        const QUuid job = addJob(maxSteps);
        engine->chatPanel().rememberUserPrompt(prompt);
        Outcome outcome;
        // The lambda captures by reference and is itself a coroutine, so it and the locals must
        // outlive the task. They do, since waitFor returns only after the task has ended.
        const auto body = [&]() -> QCoro::Task<> {
            try {
                outcome.answer = co_await engine->agentLoop().runLoop(prompt, root, AgentMode::fast, model.profile(), job);
            } catch (const StepFailedError& error) {
                // Just this type counts as a failed run; another exception leaves through waitFor.
                outcome.failure = error.description;
            }
        };
        QCoro::waitFor(body());
        return outcome;
    }

    static void write(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed open marks the test as failed but returns from this helper alone, and the
        // caller goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // An Xcode project with real sources (not the bootstrap shell).
    QString swiftProject()
    {
        const QString root = projects + "/Notes";
        write(root + "/project.yml", "name: Notes\n");
        // Three source files beside project.yml make this a project with code of its own, so the
        // loop does not take it for an empty shell.
        for (const char* name : {"NotesApp", "ContentView", "NoteStore"})
            write(root + "/Sources/" + name + ".swift", "import SwiftUI\nstruct " + QByteArray(name) + " {}\n");
        return root;
    }

    qsizetype countInConversations(const QString& text) const
    {
        // A message that is sent again with a later request is counted again. The result therefore
        // tells none from some, and the tests compare it with 0.
        qsizetype count = 0;
        for (const Conversation& conversation : model.conversations())
            for (const auto& message : conversation)
                count += message.value("content").contains(text) ? 1 : 0;
        return count;
    }

    ScriptedModelServer model;
};

const QString kNoXcode = "xcodebuild is not installed on this computer — Xcode projects build only on macOS";

} // namespace

TEST_F(NotBuiltHereTest, EditedSwiftProjectWhoseBuildCannotRunHereEndsDoneWithOneNotBuiltHereLine)
{
    // Where xcodebuild exists the build would really run, and the run would end in another way.
    if (!Executables::find("xcodebuild").isEmpty())
        GTEST_SKIP() << "xcodebuild is installed here";
    const QString root = swiftProject();
    const QString view = root + "/Sources/ContentView.swift";
    const struct {
        const char* name;
        bool modelBuilds;
    } cases[] = {{"the model builds", true}, {"the model never builds", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps its requests from one case to the next. Without this the count of
        // conversations at the end would include the first case.
        model.http().clearRequests();
        // The scripted tool calls are answered in the order they are given here, and the fixed
        // text follows once they are used up.
        model.replyToolCall("write_file", {{"path", view}, {"content", "import SwiftUI\nstruct ContentView { var dark = true }\n"}});
        if (c.modelBuilds)
            model.replyToolCall("build_project", {{"path", root}, {"project_type", "apple_app"}});
        model.alwaysText("Dark mode toggle added.");

        const Outcome outcome = run("add a dark mode toggle to the settings screen", root);

        ASSERT_FALSE(outcome.failure) << outcome.failure->toStdString();
        // The line is the same whether or not the model tried to build, so the loop adds it by
        // itself, and adds it once.
        EXPECT_EQ(outcome.answer, "Dark mode toggle added.\n\nNot built here: " + kNoXcode + ".");
        EXPECT_EQ(countInConversations("Plan not complete"), 0);
        // One request for each model turn: write, build and closing text make 3, and without the
        // build there are 2. A reminder would raise the number.
        EXPECT_EQ(model.conversations().size(), c.modelBuilds ? 3 : 2);
    }
}

TEST_F(NotBuiltHereTest, SearchTaskIsJudgedByItsAnswerNotByAFileWrite)
{
    const QString root = projects + "/WordCount";
    write(root + "/wordcount.py", "import sys\nprint(len(open(sys.argv[1]).read().split()))\n");
    // The model searches and then answers. No file is written and nothing is built, and the run
    // still has to count as done.
    model.replyToolCall("search_files", {{"path", root}, {"pattern", "argv"}});
    model.alwaysText("argv is used in wordcount.py, line 2.");

    const Outcome outcome = run("search the project for the text argv", root);

    ASSERT_FALSE(outcome.failure) << outcome.failure->toStdString();
    EXPECT_EQ(outcome.answer, "argv is used in wordcount.py, line 2.");
    EXPECT_EQ(countInConversations("Plan not complete"), 0);
    EXPECT_EQ(countInConversations("Build incomplete"), 0);
}

TEST_F(NotBuiltHereTest, RequiredBuildThatRunsAndFailsStillFailsTheRun)
{
    // The test needs a build that really runs. Without cmake it would end up in the "not built
    // here" case instead.
    if (Executables::find("cmake").isEmpty())
        GTEST_SKIP() << "cmake is not installed here";
    const QString root = projects + "/Counter";
    write(root + "/CMakeLists.txt", "cmake_minimum_required(VERSION 3.16)\nproject(Counter CXX)\nadd_executable(counter main.cpp)\n");
    write(root + "/main.cpp", "int main() { return 0; }\n");
    // The new source uses an undeclared name, so the compiler rejects it and the build fails by
    // itself, without a scripted error.
    model.replyToolCall("write_file", {{"path", root + "/main.cpp"}, {"content", "int main() { return undeclared; }\n"}});
    model.replyToolCall("build_project", {{"path", root}, {"project_type", "cpp"}});
    model.alwaysText("Fixed the crash.");

    // The limit is 64 steps instead of the default 12, which leaves room for the three reminders
    // before the steps run out.
    const Outcome outcome = run("fix the crash in main.cpp", root, 64);

    ASSERT_TRUE(outcome.failure);
    // The model's closing text claims success, but the failed build decides: after 3 reminders the
    // run fails with the planned step named.
    EXPECT_EQ(*outcome.failure, "Plan not complete — planned build_project did not succeed (still so after 3 reminders)");
    EXPECT_EQ(countInConversations("Not built here"), 0);
}

TEST(PlanFulfillmentTest, RequestsForAnAnswerAreToldFromRequestsForAChange)
{
    // The first verb is not enough. "find where main() is defined" asks for an answer, but "find
    // the bug in main.py and fix it" asks for a change. A leading "Please" makes no difference,
    // and an empty task does not count as a question.
    const struct {
        const char* task;
        bool answerOnly;
    } cases[] = {
        {"search the project for the text argv", true},
        {"Please find where main() is defined.", true},
        {"what does wordcount.py do?", true},
        {"find the bug in main.py and fix it", false},
        {"add a dark mode toggle", false},
        {"write a small Python command-line program that counts words", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanFulfillment::asksOnlyForAnAnswer(c.task), c.answerOnly) << c.task;
}
