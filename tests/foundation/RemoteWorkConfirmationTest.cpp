#include "services/foundation/RemoteWorkConfirmation.h"

#include "platform/CancelToken.h"
#include "platform/WorkPool.h"
#include "support/EventLoopWait.h"
#include "support/RecordingRemoteWorkAsker.h"
#include "support/ScopedService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"

#include <QFuture>
#include <atomic>
#include <gtest/gtest.h>

using Answer = RemoteWorkConfirmation::Answer;

namespace {

const RemoteWorkConfirmation::Work kWork{QStringLiteral("deploy_web_fix"), QStringLiteral("/srv/site")};

// An asker that shows the question and never answers: what a user who walked away does.
class SilentAskerScope {
public:
    std::shared_ptr<RecordingRemoteWorkAsker> asker = std::make_shared<RecordingRemoteWorkAsker>();
    ScopedService<RemoteWorkConfirmation::Asker> scope{asker};
};

QFuture<Answer> askOnWorker(const CancelToken* cancel)
{
    return WorkPool::run([cancel] { return RemoteWorkConfirmation::ask(kWork, cancel); });
}

} // namespace

TEST(RemoteWorkConfirmationTest, OnlyWorkFromAnotherDeviceIsAsked)
{
    EXPECT_TRUE(RemoteWorkConfirmation::isNeeded(RequestOrigin::remoteTask));
    EXPECT_FALSE(RemoteWorkConfirmation::isNeeded(RequestOrigin::typed));
    EXPECT_FALSE(RemoteWorkConfirmation::isNeeded(RequestOrigin::backgroundJob));

    ScriptedDialogs::Scope dialogs;
    dialogs->setDefaultQuestionAnswer(true);
    for (const RequestOrigin local : {RequestOrigin::typed, RequestOrigin::backgroundJob})
        EXPECT_EQ(RemoteWorkConfirmation::refusalUnlessAllowed(local, kWork, nullptr), std::nullopt);
    EXPECT_TRUE(dialogs->asked().isEmpty());
}

TEST(RemoteWorkConfirmationTest, TheUsersAnswerFromAWorkerDecides)
{
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        ScriptedDialogs::Scope dialogs;
        dialogs->answerQuestion(allow);
        QFuture<Answer> answer = askOnWorker(nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished(); }));
        EXPECT_EQ(answer.result(), allow ? Answer::allowed : Answer::refused);

        const QList<ScriptedDialogs::Asked> asked = dialogs->asked(ScriptedDialogs::Kind::Question);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().title, RemoteWorkConfirmation::questionTitle());
        EXPECT_TRUE(asked.first().message.contains("another device"));
        EXPECT_TRUE(asked.first().message.contains("deploy_web_fix"));
        EXPECT_TRUE(asked.first().message.contains("/srv/site"));
        EXPECT_EQ(asked.first().buttons, QStringList({"Allow", "Don't Allow"}));
    }
}

TEST(RemoteWorkConfirmationTest, NoAnswerByTheDeadlineCountsAsUnanswered)
{
    TestClock::Scope time;
    SilentAskerScope asker;
    QFuture<Answer> answer = askOnWorker(nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return asker.asker->asked == 1; }));
    time.clock().advance(RemoteWorkConfirmation::kAnswerDeadline - std::chrono::seconds(1));
    EXPECT_FALSE(answer.isFinished());
    time.clock().advance(std::chrono::seconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished(); }));
    EXPECT_EQ(answer.result(), Answer::unanswered);
    ASSERT_TRUE(processEventsUntil([&] { return asker.asker->withdrawn() == 1; }));
}

TEST(RemoteWorkConfirmationTest, StoppingTheRunEndsTheWaitAtOnce)
{
    SilentAskerScope asker;
    const CancelToken cancel;
    QFuture<Answer> answer = askOnWorker(&cancel);
    ASSERT_TRUE(processEventsUntil([&] { return asker.asker->asked == 1; }));
    EXPECT_EQ(asker.asker->withdrawn(), 0);
    cancel.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished(); }));
    EXPECT_EQ(answer.result(), Answer::cancelled);
    // The stop closes the question too: no box stays up asking about a stopped run.
    ASSERT_TRUE(processEventsUntil([&] { return asker.asker->withdrawn() == 1; }));

    // A run already stopped is not asked at all.
    EXPECT_EQ(RemoteWorkConfirmation::ask(kWork, &cancel), Answer::cancelled);
    EXPECT_EQ(asker.asker->asked, 1);
}

TEST(RemoteWorkConfirmationTest, EveryRefusalSaysWhatWasNotRunAndWhy)
{
    struct Case {
        Answer answer;
        const char* why;
    };
    for (const Case& c : {Case{Answer::refused, "did not allow"}, Case{Answer::unanswered, "in time"},
                          Case{Answer::cancelled, "stopped"}}) {
        const QString text = RemoteWorkConfirmation::refusalText(kWork, c.answer);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.startsWith("Error: not run"));
        EXPECT_TRUE(text.contains("deploy_web_fix (/srv/site)"));
        EXPECT_TRUE(text.contains(c.why));
    }
}
