#include "platform/Dialogs.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
    Dialogs::setHeadlessAlertLog([&](const QString& line) { logged << line; });
    Dialogs::alert(QStringLiteral("Title"), QStringLiteral("nobody sees this"));
    Dialogs::setHeadlessAlertLog(nullptr);
    EXPECT_EQ(logged, QStringList{QStringLiteral("Alert: Title: nobody sees this")});
    bool workerAnswer = true;
    runOnWorker([&] {
        workerAnswer = Dialogs::question(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("Yes"), QStringLiteral("No"));
    });
    EXPECT_FALSE(workerAnswer);
    Dialogs::install(previous);
}

TEST(Dialogs, AWorkerGetsTheAnswerGivenOnTheMainThread)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->answerQuestion(true);
    dialogs->answerOpenFolder(QStringLiteral("/picked/folder"));

    bool answer = false;
    std::optional<QString> folder;
    std::optional<QString> file = QStringLiteral("unset");
    Qt::HANDLE askedOn = nullptr;
    runOnWorker([&] {
        answer = Dialogs::question(QStringLiteral("Allow?"), QStringLiteral("Run it"), QStringLiteral("Allow"),
                                   QStringLiteral("Cancel"));
        folder = Dialogs::openFolder(QStringLiteral("Choose"), QStringLiteral("/start"));
        file = Dialogs::openFile(QStringLiteral("Pick"), {}, {QStringLiteral("Images (*.png)")});
        Dialogs::alert(QStringLiteral("Done"), QStringLiteral("All asked"));
        askedOn = QThread::currentThreadId();
    });
    EXPECT_TRUE(answer);
    EXPECT_EQ(folder, QStringLiteral("/picked/folder"));
    EXPECT_EQ(file, std::nullopt); // nothing queued: the default answer
    EXPECT_NE(askedOn, QThread::currentThreadId());

    const QList<ScriptedDialogs::Asked> asked = dialogs->asked();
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
class ThreadRecordingDialogs final : public DialogsImpl {
public:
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
    EXPECT_EQ(recorder->questionThread, QCoreApplication::instance()->thread());
    Dialogs::install(previous);
}

TEST(ScriptedDialogs, QueuedAnswersComeFirstThenTheDefault)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->answerQuestion(false);
    dialogs->setDefaultQuestionAnswer(true);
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
            EXPECT_EQ(Dialogs::installed().get(), &inner.dialogs());
        }
        EXPECT_EQ(Dialogs::installed().get(), &outer.dialogs());
    }
    EXPECT_EQ(Dialogs::installed(), before);
}

} // namespace
