/*
 * These tests check that a tool marked confirmWhenRemote runs for a remote task only after a yes,
 * and that other calls go through without a question. ConfirmedToolScope swaps a counting handler
 * into the shared registry, and the fixture dispatches the call on a worker thread while the main
 * thread keeps processing events, so that a question can be answered there. Each outcome is judged
 * by the result, the run count and the recorded questions. The cancellation test replaces the
 * asker itself, so its question stays open until the run is stopped.
 */
#include "services/tools/ToolRemoteConfirmation.h"

#include "platform/WorkPool.h"
#include "services/foundation/RemoteWorkConfirmation.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "services/tools/ToolRegistry.h"
#include "support/EventLoopWait.h"
#include "support/RecordingRemoteWorkAsker.h"
#include "support/ScopedService.h"
#include "support/ScriptedDialogs.h"
#include "ToolLayerFixture.h"

#include <QFuture>
#include <atomic>

namespace {

const QString kTool = QStringLiteral("deploy_web_fix");

// Declares the tool as one that a task from another device must have confirmed, with a
// scripted handler that counts its runs; puts the earlier declaration back afterwards.
class ConfirmedToolScope {
public:
    // The earlier declaration is copied in the initializer list, before the body adds the new one
    // under the same name; read later, it would be the scripted tool itself.
    explicit ConfirmedToolScope(bool confirmWhenRemote = true)
        : m_previous(ToolRegistry::shared().tool(kTool))
    {
        ToolSpec declared;
        declared.name = kTool;
        declared.confirmWhenRemote = confirmWhenRemote;
        // The handler captures this, so a call must have finished before its scope ends.
        declared.handler = [this](const ToolExecutor::ToolCall&) {
            ++runs;
            return ToolResult::success(QStringLiteral("deployed"));
        };
        EXPECT_TRUE(ToolRegistry::shared().add(declared));
    }
    ~ConfirmedToolScope()
    {
        if (m_previous)
            ToolRegistry::shared().add(*m_previous);
    }

    // Atomic because the handler increments it on a worker thread while the test reads it on the
    // main thread.
    std::atomic_int runs{0};

private:
    std::optional<ToolSpec> m_previous;
};

class ToolRemoteConfirmationTest : public ToolLayerFixture {
protected:
    // Dispatches on a worker thread, as the agent's tool step does, while the main thread
    // answers the question.
    ToolResult callOnWorker(RequestOrigin origin, const CancelToken& cancel = CancelToken())
    {
        ToolContext context;
        context.origin = origin;
        context.cancel = cancel;
        const ToolExecutor::ToolArgs args{{QStringLiteral("path"), QStringLiteral("/srv/site/index.html")}};
        QFuture<ToolResult> result
            = WorkPool::run([context, args] { return ToolExecutor::call(kTool, args, std::nullopt, context); });
        // Waiting must keep the event loop turning, since the main thread answers the question the
        // worker is waiting on. It is an EXPECT because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(processEventsUntil([&] { return result.isFinished(); }));
        return result.result();
    }

    ScriptedDialogs::Scope dialogs;
};

} // namespace

TEST_F(ToolRemoteConfirmationTest, ARemoteCallOfAMarkedToolRunsOnlyWhenAllowed)
{
    struct Case {
        const char* name;
        std::optional<bool> answer; // none: the question was dismissed
        bool runs;
        const char* text;
    };
    // The refusal text carries the tool name and, in brackets, the path that callOnWorker passes.
    const QList<Case> cases{
        {"allowed", true, true, "deployed"},
        {"refused", false, false, "did not allow deploy_web_fix (/srv/site/index.html)"},
        {"dismissed", std::nullopt, false, "did not allow deploy_web_fix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfirmedToolScope tool;
        // The dialogs outlive each case, so earlier questions are dropped for the count of one
        // below to hold.
        dialogs->clearAsked();
        if (c.answer)
            dialogs->answerQuestion(*c.answer);
        const ToolResult result = callOnWorker(RequestOrigin::remoteTask);
        EXPECT_EQ(result.ok, c.runs);
        EXPECT_EQ(tool.runs, c.runs ? 1 : 0);
        EXPECT_TRUE(result.text.contains(c.text)) << result.text.toStdString();
        const QList<ScriptedDialogs::Asked> asked = dialogs->asked(ScriptedDialogs::Kind::Question);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().message.contains("deploy_web_fix\n/srv/site/index.html"))
            << asked.first().message.toStdString();
    }
}

TEST_F(ToolRemoteConfirmationTest, LocalCallsAndUnmarkedToolsAreNeverAsked)
{
    // Should a question be asked by mistake, it would be answered with no and the call would fail
    // as well.
    dialogs->setDefaultQuestionAnswer(false);
    for (const RequestOrigin origin : {RequestOrigin::typed, RequestOrigin::backgroundJob}) {
        ConfirmedToolScope tool;
        const ToolResult result = callOnWorker(origin);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(tool.runs, 1);
    }
    // Here the origin is remote and only the mark is absent, the reverse of the loop above.
    ConfirmedToolScope unmarked(false);
    EXPECT_TRUE(callOnWorker(RequestOrigin::remoteTask).ok);
    EXPECT_EQ(unmarked.runs, 1);
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST_F(ToolRemoteConfirmationTest, NoAnswerBeforeTheRunStopsRunsNothing)
{
    ConfirmedToolScope tool;
    const auto asker = std::make_shared<RecordingRemoteWorkAsker>();
    const ScopedService<RemoteWorkConfirmation::Asker> askerScope(asker);
    const CancelToken cancel;
    ToolContext context;
    context.origin = RequestOrigin::remoteTask;
    context.cancel = cancel;
    QFuture<ToolResult> result = WorkPool::run([context] { return ToolExecutor::call(kTool, {}, std::nullopt, context); });
    // Cancelling only once the question has been asked makes sure the stop arrives while the
    // answer is pending, not before the call starts.
    ASSERT_TRUE(processEventsUntil([&] { return asker->asked == 1; }));
    cancel.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return result.isFinished(); }));

    EXPECT_FALSE(result.result().ok);
    // The call has no arguments, so the expected refusal is built with an empty main argument.
    EXPECT_EQ(result.result().text, RemoteWorkConfirmation::refusalText({kTool, QString()},
                                                                      RemoteWorkConfirmation::Answer::cancelled));
    EXPECT_EQ(tool.runs, 0);
}

TEST(ToolRemoteConfirmationArguments, TheQuestionNamesTheCallsMainArgument)
{
    using ToolExecutor::mainArgumentOf;
    // A path wins over a command, an empty path is passed over, and content alone yields an empty
    // string.
    EXPECT_EQ(mainArgumentOf({{"path", "/a"}, {"command", "ls"}}), "/a");
    EXPECT_EQ(mainArgumentOf({{"path", ""}, {"command", "ls"}}), "ls");
    EXPECT_EQ(mainArgumentOf({{"host", "web.example.test"}}), "web.example.test");
    EXPECT_EQ(mainArgumentOf({{"content", "x"}}), QString());
}
