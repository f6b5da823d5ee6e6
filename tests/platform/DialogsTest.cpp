/*
 * Exercises Dialogs from the main thread and from workers, against no implementation, a scripted
 * one and one that records its thread. A worker's question is carried to the main thread and the
 * worker blocks until the answer comes back, so the tests keep the main event loop turning
 * meanwhile. Shutdown, a cancelled token or a missing implementation ends a question with the
 * negative answer. The installed implementation is shared by the whole process, so each test that
 * replaces it restores the previous one.
 */
#include "platform/Dialogs.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedDialogs.h"

#include "platform/CancelToken.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs `work` on a worker thread while the main thread keeps its event loop turning, as
// the application does while a worker waits for an answer.
template <typename Work>
void runOnWorker(Work work)
{
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    // The loop has to turn before the join: a worker waiting for a dialog needs the main thread,
    // and joining first would leave both waiting for each other.
    processEventsUntil([&] { return bool(done); });
    worker.join();
}

TEST(Dialogs, WithoutAnImplementationEveryQuestionGetsItsNegativeAnswer)
{
    const auto previous = Dialogs::installed();
    Dialogs::install(nullptr);
    EXPECT_FALSE(Dialogs::question(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("Yes"), QStringLiteral("No")));
    EXPECT_EQ(Dialogs::openFolder(QStringLiteral("t")), std::nullopt);
    EXPECT_EQ(Dialogs::openFile(QStringLiteral("t")), std::nullopt);
    QStringList logged;
    // The lambda refers to a local list, so the log is taken out again before that list goes away.
    Dialogs::setHeadlessAlertLog([&](const QString& line) { logged << line; });
    Dialogs::alert(QStringLiteral("Title"), QStringLiteral("nobody sees this"));
    Dialogs::setHeadlessAlertLog(nullptr);
    EXPECT_EQ(logged, QStringList{QStringLiteral("Alert: Title: nobody sees this")});
    // Starts as true so that the false checked below must come from the call.
    bool workerAnswer = true;
    runOnWorker([&] {
        workerAnswer = Dialogs::question(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("Yes"), QStringLiteral("No"));
    });
    EXPECT_FALSE(workerAnswer);
    Dialogs::install(previous);
}

TEST(Dialogs, AWorkerGetsTheAnswerGivenOnTheMainThread)
{
    // Installs the scripted dialogs for as long as the scope lives.
    ScriptedDialogs::Scope dialogs;
    dialogs->answerQuestion(true);
    dialogs->answerOpenFolder(QStringLiteral("/picked/folder"));

    bool answer = false;
    std::optional<QString> folder;
    // Starts with a value, so the empty result below proves that openFile returned one.
    std::optional<QString> file = QStringLiteral("unset");
    Qt::HANDLE askedOn = nullptr;
    runOnWorker([&] {
        answer = Dialogs::question(QStringLiteral("Allow?"), QStringLiteral("Run it"), QStringLiteral("Allow"),
                                   QStringLiteral("Cancel"));
        folder = Dialogs::openFolder(QStringLiteral("Choose"), QStringLiteral("/start"));
        file = Dialogs::openFile(QStringLiteral("Pick"), {}, {QStringLiteral("Images (*.png)")});
        Dialogs::alert(QStringLiteral("Done"), QStringLiteral("All asked"));
        // Recorded inside the work to prove that the questions really came from another thread.
        askedOn = QThread::currentThreadId();
    });
    EXPECT_TRUE(answer);
    EXPECT_EQ(folder, QStringLiteral("/picked/folder"));
    EXPECT_EQ(file, std::nullopt); // nothing queued: the default answer
    EXPECT_NE(askedOn, QThread::currentThreadId());

    const QList<ScriptedDialogs::Asked> asked = dialogs->asked();
    // Two queued answers, one default and one alert: all four are recorded, in the order asked.
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].kind, ScriptedDialogs::Kind::Question);
    EXPECT_EQ(asked[0].title, QStringLiteral("Allow?"));
    EXPECT_EQ(asked[0].message, QStringLiteral("Run it"));
    EXPECT_EQ(asked[0].buttons, QStringList({QStringLiteral("Allow"), QStringLiteral("Cancel")}));
    EXPECT_EQ(asked[1].startFolder, QStringLiteral("/start"));
    EXPECT_EQ(asked[2].nameFilters, QStringList({QStringLiteral("Images (*.png)")}));
    EXPECT_EQ(asked[3].kind, ScriptedDialogs::Kind::Alert);
}

// The implementation runs on the main thread even when a worker asks.
class ThreadRecordingDialogs final : public AnsweringDialogs {
public:
    // Null until a question arrives. The test reads it after runOnWorker has joined the worker.
    QThread* questionThread = nullptr;
    void alert(const QString&, const QString&) override {}
    bool question(const QString&, const QString&, const QString&, const QString&) override
    {
        questionThread = QThread::currentThread();
        return true;
    }
    std::optional<QString> openFolder(const QString&, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override
    {
        return std::nullopt;
    }
};

TEST(Dialogs, TheImplementationAlwaysRunsOnTheMainThread)
{
    const auto previous = Dialogs::installed();
    auto recorder = std::make_shared<ThreadRecordingDialogs>();
    Dialogs::install(recorder);
    runOnWorker([] { Dialogs::question({}, {}, QStringLiteral("A"), QStringLiteral("B")); });
    // Compares with the application object's thread, which is the main thread, although the
    // question came from a worker.
    EXPECT_EQ(recorder->questionThread, QCoreApplication::instance()->thread());
    Dialogs::install(previous);
}

// A two-button question asked on the pool, as a tool call asks.
QFuture<bool> questionOnWorker(const CancelToken* cancel = nullptr)
{
    // Only the pointer is captured, so the token must outlive the job; callers wait for the future
    // before their token goes out of scope.
    return WorkPool::run([cancel] {
        return Dialogs::question(QStringLiteral("Run high-risk command?"), QStringLiteral("rm -fr ~/x"),
                                 QStringLiteral("Allow"), QStringLiteral("Cancel"), cancel);
    });
}

TEST(Dialogs, AWorkerWaitsForAnOpenQuestionWhileTheMainLoopRuns)
{
    ScriptedDialogs::Scope dialogs;
    // Held dialogs stay open until answerOpen is called, which lets the test look at the waiting
    // state in between.
    dialogs->holdAnswers(true);
    for (const bool allow : {true, false}) {
        QFuture<bool> answer = questionOnWorker();
        ASSERT_TRUE(processEventsUntil([&] { return dialogs->openCount() == 1; }));
        // The dialog is open but unanswered, so the worker must still be blocked.
        EXPECT_FALSE(answer.isFinished());
        dialogs->answerOpen({allow, {}, false});
        ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished(); }));
        EXPECT_EQ(answer.result(), allow);
    }
    // A dialog that got its answer does not count as closed from outside, unlike one ended by
    // shutdown or a cancel.
    EXPECT_EQ(dialogs->closedFromOutside(), 0);
}

TEST(Dialogs, ShutdownReleasesOpenQuestionsAndAnswersLaterOnesAtOnce)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->holdAnswers(true);
    QFuture<bool> worker = questionOnWorker();
    std::optional<DialogAnswer> onMain;
    DialogRequest request;
    request.kind = DialogRequest::Kind::question;
    // With answers held, ask returns while its dialog is still open and the callback delivers the
    // answer later, so the main thread never blocks.
    Dialogs::ask(request, nullptr, [&](const DialogAnswer& answer) { onMain = answer; });
    // One dialog belongs to the worker and one to the main thread, so shutdown is tested on both
    // kinds of caller.
    ASSERT_TRUE(processEventsUntil([&] { return dialogs->openCount() == 2; }));

    Dialogs::beginShutdown();
    EXPECT_TRUE(Dialogs::isShuttingDown());
    ASSERT_TRUE(processEventsUntil([&] { return worker.isFinished(); }));
    EXPECT_FALSE(worker.result());
    ASSERT_TRUE(onMain);
    EXPECT_FALSE(onMain->accepted);
    // The cancelled flag tells a question that was ended from one that a person declined; the
    // plain bool given to the worker cannot show that.
    EXPECT_TRUE(onMain->cancelled);
    EXPECT_EQ(dialogs->openCount(), 0);
    EXPECT_EQ(dialogs->closedFromOutside(), 2);

    // Asked after shutdown began: the negative answer without a dialog, while the main
    // loop is not even turning.
    const qsizetype askedBefore = dialogs->asked().size();
    QFuture<bool> late = questionOnWorker();
    late.waitForFinished();
    EXPECT_FALSE(late.result());
    // Cleared so that the answer from before cannot satisfy the next check.
    onMain.reset();
    Dialogs::ask(request, nullptr, [&](const DialogAnswer& answer) { onMain = answer; });
    // No events are processed since the ask, so the callback must have run inside it.
    ASSERT_TRUE(onMain);
    EXPECT_TRUE(onMain->cancelled);
    EXPECT_EQ(dialogs->asked().size(), askedBefore);
}

TEST(Dialogs, ACancelEndsTheQuestionAndClosesItsDialog)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->holdAnswers(true);
    CancelToken stop;
    QFuture<bool> answer = questionOnWorker(&stop);
    ASSERT_TRUE(processEventsUntil([&] { return dialogs->openCount() == 1; }));
    stop.cancel();
    // Waits for both conditions, because the worker may be released before the main thread has
    // closed the dialog.
    ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished() && dialogs->openCount() == 0; }));
    EXPECT_FALSE(answer.result());
    EXPECT_EQ(dialogs->closedFromOutside(), 1);

    // Already stopped: nothing is asked.
    const qsizetype askedBefore = dialogs->asked().size();
    QFuture<bool> late = questionOnWorker(&stop);
    late.waitForFinished();
    EXPECT_FALSE(late.result());
    // An unchanged count shows that the cancelled token was noticed before any dialog was asked
    // for.
    EXPECT_EQ(dialogs->asked().size(), askedBefore);
}

TEST(Dialogs, AnAnswerForAContextThatIsGoneIsDropped)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->holdAnswers(true);
    DialogRequest request;
    request.kind = DialogRequest::Kind::question;
    int answered = 0;
    auto context = std::make_unique<QObject>();
    Dialogs::ask(request, context.get(), [&](const DialogAnswer&) { ++answered; });
    // Each outcome adds a different amount: 1 for the callback tied to the context, 10 for an
    // accepted answer here, 100 for a refused one. The expected total of 10 means this callback
    // ran once with acceptance and the other did not run; 11 would mean both ran.
    Dialogs::ask(request, nullptr, [&](const DialogAnswer& answer) { answered += answer.accepted ? 10 : 100; });
    ASSERT_EQ(dialogs->openCount(), 2);
    // Destroyed while its question is open, before either answer is given.
    context.reset();
    dialogs->answerOpen({true, {}, false});
    dialogs->answerOpen({true, {}, false});
    EXPECT_EQ(answered, 10);
}

TEST(ScriptedDialogs, QueuedAnswersComeFirstThenTheDefault)
{
    ScriptedDialogs::Scope dialogs;
    // The queued answer and the default differ, so the results show which was used: false once
    // from the queue, then true each time.
    dialogs->answerQuestion(false);
    dialogs->setDefaultQuestionAnswer(true);
    // A queued empty value is an answer of its own, no file chosen, and is used up before the
    // default applies.
    dialogs->answerOpenFile(std::nullopt);
    dialogs->setDefaultOpenFileAnswer(QStringLiteral("/default.txt"));
    const QString a = QStringLiteral("A"), b = QStringLiteral("B");
    EXPECT_FALSE(Dialogs::question({}, {}, a, b));
    EXPECT_TRUE(Dialogs::question({}, {}, a, b));
    EXPECT_TRUE(Dialogs::question({}, {}, a, b));
    EXPECT_EQ(Dialogs::openFile({}), std::nullopt);
    EXPECT_EQ(Dialogs::openFile({}), QStringLiteral("/default.txt"));
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 3);
}

TEST(ScriptedDialogs, TheScopePutsBackWhatWasInstalled)
{
    const auto before = Dialogs::installed();
    {
        ScriptedDialogs::Scope outer;
        {
            ScriptedDialogs::Scope inner;
            // Compares addresses, so it proves that this very object is installed and not an equal
            // one.
            EXPECT_EQ(Dialogs::installed().get(), &inner.dialogs());
        }
        // The inner scope has ended and put back what it found, which was the outer scope's object
        // rather than the one from before both.
        EXPECT_EQ(Dialogs::installed().get(), &outer.dialogs());
    }
    EXPECT_EQ(Dialogs::installed(), before);
}

} // namespace
