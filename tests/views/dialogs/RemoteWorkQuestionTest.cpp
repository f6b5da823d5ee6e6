/*
 * Asks for remote work from a pool thread while the test thread runs the event loop that shows the
 * question box. Each test waits for the box to appear, ends the wait in its own way (a click, the
 * deadline or a cancelled run), then checks the answer and that the box was deleted. The fixture
 * installs the real question before a test and clears the registered asker after it.
 */
#include "views/dialogs/RemoteWorkQuestion.h"

#include "platform/CancelToken.h"
#include "platform/WorkPool.h"
#include "services/foundation/RemoteWorkConfirmation.h"
#include "platform/ServiceRegistry.h"
#include "support/EventLoopWait.h"
#include "support/TestClock.h"

#include <QApplication>
#include <QFuture>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Answer = RemoteWorkConfirmation::Answer;

// The real box, asked from a worker as the dispatcher asks.
class RemoteWorkQuestionTest : public ::testing::Test {
protected:
    void SetUp() override { RemoteWorkQuestion::install(); }
    void TearDown() override { ServiceRegistry::set<RemoteWorkConfirmation::Asker>(nullptr); }

    // The call returns only once there is an answer, so on the test thread it would block the loop
    // that has to show the box. The token is captured as a pointer and must outlive the worker's
    // call.
    static QFuture<Answer> askOnWorker(const CancelToken* cancel = nullptr)
    {
        return WorkPool::run([cancel] {
            return RemoteWorkConfirmation::ask({QStringLiteral("deploy_web_fix"), QStringLiteral("/srv/site")}, cancel);
        });
    }

    // Returns null while no box is visible, which lets the tests poll it until the worker's
    // question arrives.
    static QMessageBox* openBox()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    static QPushButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == text)
                return qobject_cast<QPushButton*>(candidate);
        }
        return nullptr;
    }
};

} // namespace

TEST_F(RemoteWorkQuestionTest, TheClickedButtonIsTheAnswerAndTheBoxGoesAway)
{
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        QFuture<Answer> answer = askOnWorker();
        ASSERT_TRUE(processEventsUntil([] { return openBox() != nullptr; }));
        // QPointer turns null when the box is deleted, so waiting for !box below means destroyed,
        // not merely hidden. It also keeps the second round from finding the first round's box.
        QPointer<QMessageBox> box = openBox();
        EXPECT_EQ(box->windowTitle(), RemoteWorkConfirmation::questionTitle());
        EXPECT_TRUE(box->text().contains("deploy_web_fix\n/srv/site"));
        QPushButton* choice = button(box, allow ? "Allow" : "Don't Allow");
        ASSERT_NE(choice, nullptr);
        choice->click();
        ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished() && !box; }));
        EXPECT_EQ(answer.result(), allow ? Answer::allowed : Answer::refused);
    }
}

TEST_F(RemoteWorkQuestionTest, AtTheDeadlineTheWorkerStopsWaitingAndTheBoxCloses)
{
    // Created before the question is asked, so the deadline runs on the test clock and passes with
    // a single advance instead of a real wait.
    TestClock::Scope time;
    QFuture<Answer> answer = askOnWorker();
    ASSERT_TRUE(processEventsUntil([] { return openBox() != nullptr; }));
    QPointer<QMessageBox> box = openBox();
    time.clock().advance(RemoteWorkConfirmation::kAnswerDeadline);
    ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished() && !box; }));
    EXPECT_EQ(answer.result(), Answer::unanswered);
}

TEST_F(RemoteWorkQuestionTest, StoppingTheRunClosesTheBoxAtOnce)
{
    const CancelToken cancel;
    QFuture<Answer> answer = askOnWorker(&cancel);
    ASSERT_TRUE(processEventsUntil([] { return openBox() != nullptr; }));
    QPointer<QMessageBox> box = openBox();
    // The box is already open here, so this covers stopping a question that is waiting, not one
    // that was never shown.
    cancel.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished() && !box; }));
    EXPECT_EQ(answer.result(), Answer::cancelled);
}
