/*
 * Checks how a failure shown in the chat is found and handed to a fixer. The first tests run the
 * detection on hand-made rows: ChatFailureWatch::newestFailure picks the text to report from the
 * replies and then the status line, and a ChatFailureScan that keeps state between looks must
 * agree with it. The fixture tests then drive the controller, which reads the recording engine's
 * transcript, status and project and passes a failure text with a folder to the fixer. The last
 * test leaves the fixer unset, so the failure has to arrive at the process-wide SilentFixEngine.
 */
#include "ChatPanelControllerFixture.h"
#include "services/foundation/DuziveInstallLayout.h"

#include "services/projects/SilentFixEngine.h"

#include <QMutex>
#include <QTest>
#include <QThread>
#include <functional>

namespace {

// Builds failing and ordinary rows alike; whether a row counts as a failure depends only on the
// role and text given here.
ChatMessage failureRow(ChatMessageRole role, const QString& text)
{
    return testChatMessage(role, text);
}

TEST(ChatFailureWatchTest, NewestFailureTable)
{
    using Role = ChatMessageRole;
    using Kind = StatusKind;
    // One call of newestFailure: its three inputs and the answer. The name is only for the trace
    // output.
    struct Case {
        const char* name;
        QList<ChatMessage> messages;
        QString status;
        Kind statusKind;
        // No value means nothing failed. Otherwise it is the whole text of the row or status line,
        // not just the words that matched.
        std::optional<QString> expected;
    };
    // Replies are judged by their words, the status line by its kind. The texts sit close to the
    // edges of the match: in "It does build; the icon does not exist" a search that gives up at
    // the first "does" misses the failure, while "It does not exis" is one letter short and must
    // not match.
    const Case cases[] = {
        {"a user message is never taken", {failureRow(Role::user, "Error: my build is broken")}, "", Kind::done,
         std::nullopt},
        {"an error followed by ordinary replies still counts",
         {failureRow(Role::assistant, "Error: no such scheme"), failureRow(Role::assistant, "Building again."),
          failureRow(Role::user, "thanks")},
         "", Kind::done, "Error: no such scheme"},
        {"the newest error wins",
         {failureRow(Role::assistant, "Error: first"), failureRow(Role::assistant, "Error: second"),
          failureRow(Role::assistant, "ok")},
         "", Kind::done, "Error: second"},
        {"typographic apostrophe", {failureRow(Role::assistant, "The file ‘App.swift’ doesn’t exist.")}, "",
         Kind::done, "The file ‘App.swift’ doesn’t exist."},
        {"the other typographic quote as the apostrophe", {failureRow(Role::assistant, "It DOESN‘T EXIST")}, "",
         Kind::done, "It DOESN‘T EXIST"},
        {"does not exist, any case", {failureRow(Role::assistant, "Folder DOES NOT EXIST here")}, "", Kind::done,
         "Folder DOES NOT EXIST here"},
        {"a later does that ends in not exist", {failureRow(Role::assistant, "It does build; the icon does not exist")},
         "", Kind::done, "It does build; the icon does not exist"},
        {"does at the end, or without the whole ending, is no failure",
         {failureRow(Role::assistant, "Nothing doesn't work, it does"), failureRow(Role::assistant, "It does not exis")},
         "", Kind::done, std::nullopt},
        {"the word error in capitals at the start", {failureRow(Role::assistant, "ERROR while linking")}, "",
         Kind::done, "ERROR while linking"},
        {"an error word later in the text is no failure", {failureRow(Role::assistant, "No error found.")}, "",
         Kind::done, std::nullopt},
        {"tool rows are not replies", {failureRow(Role::toolLog, "Error: exit 1")}, "", Kind::done, std::nullopt},
        {"a failed status line without a failing reply", {failureRow(Role::assistant, "All done")}, "Build FAILED",
         Kind::failed, "Build FAILED"},
        {"a status posted as failed, whatever its words", {}, "Project not found", Kind::failed, "Project not found"},
        {"a status that only mentions a failure is no failure", {}, "✓ 100% — Complete · Cloud sync failed",
         Kind::done, std::nullopt},
        {"work under way that names failed tests", {}, "40% — Testing · 2 failed, retrying", Kind::progress,
         std::nullopt},
        {"a failing reply beats the status line", {failureRow(Role::assistant, "Error: late")}, "❌ status",
         Kind::failed, "Error: late"},
        {"nothing failed", {failureRow(Role::assistant, "Done")}, "Ready", Kind::waiting, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT, so one wrong row does not hide the results of the rows after
        // it.
        EXPECT_EQ(ChatFailureWatch::newestFailure(c.messages, c.status, c.statusKind), c.expected);
    }
}

// The scan that is kept from one look to the next answers what reading every row
// answers, whatever happened to the transcript in between.
TEST(ChatFailureWatchTest, KeptScanMatchesAFullScanAfterEveryChange)
{
    using Role = ChatMessageRole;
    using Rows = QList<ChatMessage>;
    const auto rows = [](const QStringList& texts, Role role = Role::assistant) {
        Rows made;
        for (const QString& text : texts)
            made.append(failureRow(role, text));
        return made;
    };
    // A change edits the transcript left by the step before it, so the steps depend on their order
    // and cannot be shuffled or dropped singly.
    struct Step {
        const char* name;
        std::function<void(Rows&)> change;
    };
    // Position of the newest failure along the way: 1 after the first look, 4 once "Error: second"
    // is appended, and back to 1 when that row is edited. "Fixed: second" has the same 13
    // characters as the text it replaces, so neither the row count nor the length gives the edit
    // away. Later, removing row 3 uncovers "Error: oldest" at 0, and three rows put in front move
    // it to 3.
    const Step steps[] = {
        {"a first look", [&](Rows& chat) { chat = rows({"Hello", "Error: first", "Working on it"}); }},
        {"the same rows again", [](Rows&) {}},
        {"an ordinary reply appended", [&](Rows& chat) { chat += rows({"Done."}); }},
        {"a failing reply appended", [&](Rows& chat) { chat += rows({"Error: second"}); }},
        {"the last reply edited to the same length, no longer failing",
         [](Rows& chat) { chat.last().text = QStringLiteral("Fixed: second"); }},
        {"a streamed reply grows into a failure",
         [&](Rows& chat) {
             chat += rows({"The file"});
             chat.last().text += QStringLiteral(" does not exist");
         }},
        {"the newest failure turns into a user message", [](Rows& chat) { chat.last().role = Role::user; }},
        {"a row in the middle removed", [](Rows& chat) { chat.removeAt(1); }},
        {"a reply in the middle becomes a failure",
         [](Rows& chat) { chat[1].text = QStringLiteral("ERROR in the middle"); }},
        {"older rows put in front, one failing",
         [&](Rows& chat) { chat = rows({"Error: oldest", "older"}) + chat; }},
        {"the middle failure removed again", [](Rows& chat) { chat.removeAt(3); }},
        {"older rows put in front, none failing", [&](Rows& chat) { chat = rows({"a", "b", "c"}) + chat; }},
        {"tool rows appended with failure words", [&](Rows& chat) { chat += rows({"Error: exit 1"}, Role::toolLog); }},
        {"the chat replaced by another", [&](Rows& chat) { chat = rows({"Error: elsewhere", "fine"}); }},
        {"the same texts in rows made anew",
         [&](Rows& chat) { chat = rows({QStringLiteral("Error: else") + QStringLiteral("where"), "fine"}); }},
        {"the chat emptied", [](Rows& chat) { chat.clear(); }},
        {"a failure in an emptied chat", [&](Rows& chat) { chat = rows({"It doesn’t exist"}); }},
    };
    // Declared outside the loop on purpose: the state carried from one step to the next is what is
    // being tested.
    ChatFailureScan scan;
    Rows chat;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(chat);
        // The scan answers with a row index, which is valid only for the transcript as it is now;
        // the next step may move or remove that row.
        const std::optional<qsizetype> kept = scan.newestFailingReply(chat);
        const std::optional<QString> keptText = kept ? std::optional<QString>(chat.at(*kept).text) : std::nullopt;
        // The empty status of kind done cannot supply a failure, so the full reading answers from
        // the replies alone, as the scan does.
        EXPECT_EQ(keptText, ChatFailureWatch::newestFailure(chat, QString(), StatusKind::done));
        // A scan that starts afresh agrees on the position.
        EXPECT_EQ(kept, ChatFailureScan().newestFailingReply(chat));
    }
}

using ChatPanelControllerFailureWatchTest = ChatPanelControllerFixture;

TEST_F(ChatPanelControllerFailureWatchTest, EachDistinctFailureAndFolderReachesTheFixerOnce)
{
    QList<std::pair<QString, QString>> fixes;
    // The fixer runs inside watchForFailures, so the list can be checked right after each call
    // without running the event loop.
    controller->setFailureFixer([&fixes](const QString& detail, const QString& root) { fixes.append({detail, root}); });

    // Nothing failed: no call.
    engine->chat = {failureRow(ChatMessageRole::assistant, "Done")};
    controller->watchForFailures();
    EXPECT_TRUE(fixes.isEmpty());

    // With no chat project and no folder open, the folder is the empty text; redraws of
    // the same failure do not call again.
    engine->chat.append(failureRow(ChatMessageRole::assistant, "Error: no such scheme"));
    for (int i = 0; i < 3; ++i)
        controller->watchForFailures();
    // ASSERT stops the test here if the list is short, since at(0) needs an element to be there.
    ASSERT_EQ(fixes.size(), 1);
    // The fixture has already set the engine's lockedRoot, yet the folder is empty: the watch goes
    // by activeProject, which is not set until later.
    EXPECT_EQ(fixes.at(0), (std::pair<QString, QString>{"Error: no such scheme", ""}));

    // The open folder when the chat has no project; the same failure there is new.
    const QString open = DuziveInstallLayout::projectsRoot() + "/Open";
    QDir().mkpath(open);
    workspace.openFolder(QUrl::fromLocalFile(open), false, false);
    // The failure text is unchanged and only the folder differs, so what counts as already handled
    // is the pair of text and folder.
    controller->watchForFailures();
    ASSERT_EQ(fixes.size(), 2);
    EXPECT_EQ(fixes.at(1).second, open);

    // The chat's project wins over the open folder.
    engine->activeProject = project;
    // The first call reports the same text under the new folder, taking the count from 2 to 3; the
    // second finds the pair already handled.
    controller->watchForFailures();
    controller->watchForFailures();
    ASSERT_EQ(fixes.size(), 3);
    EXPECT_EQ(fixes.at(2).second, project);

    // A new failure text is handed over once.
    engine->chat.append(failureRow(ChatMessageRole::assistant, "Error: build failed again"));
    // "Error: no such scheme" is still in the transcript, but only the newest failure is looked
    // at, so one call is added.
    controller->watchForFailures();
    controller->watchForFailures();
    ASSERT_EQ(fixes.size(), 4);
    EXPECT_EQ(fixes.at(3).first, "Error: build failed again");

    // The status line when no reply failed, once its poster said it failed.
    engine->chat.clear();
    engine->status = "Build failed — see log";
    // The words say failed but the kind says progress, so the count stays at 4. Changing only the
    // kind below brings the fifth call.
    engine->statusKindShown = StatusKind::progress;
    controller->watchForFailures();
    EXPECT_EQ(fixes.size(), 4);
    engine->statusKindShown = StatusKind::failed;
    controller->watchForFailures();
    ASSERT_EQ(fixes.size(), 5);
    EXPECT_EQ(fixes.at(4), (std::pair<QString, QString>{"Build failed — see log", project}));

    // Nothing in the transcript or the status line is changed by the watch.
    EXPECT_TRUE(engine->chat.isEmpty());
    EXPECT_EQ(engine->status, "Build failed — see log");
    // The recording engine lists the requests made to it; an empty list shows that the watch sent
    // no prompt.
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(ChatPanelControllerFailureWatchTest, ABurstOfChangesIsWatchedOnce)
{
    QStringList details;
    controller->setFailureFixer([&details](const QString& detail, const QString&) { details.append(detail); });
    engine->chat = {failureRow(ChatMessageRole::assistant, "Error: first")};
    // These calls only schedule a look, so nothing is reported until the event loop runs.
    for (int i = 0; i < 5; ++i)
        controller->watchForFailuresSoon();
    EXPECT_TRUE(details.isEmpty());
    // What the transcript holds when the loop comes round is what is watched.
    engine->chat.append(failureRow(ChatMessageRole::assistant, "Error: second"));
    QCoreApplication::processEvents();
    // "Error: first" is never reported, because by the time of the look a newer failure has taken
    // its place.
    EXPECT_EQ(details, QStringList{"Error: second"});

    // A later change is watched again.
    engine->chat.append(failureRow(ChatMessageRole::assistant, "Error: third"));
    controller->watchForFailuresSoon();
    QCoreApplication::processEvents();
    EXPECT_EQ(details, (QStringList{"Error: second", "Error: third"}));
}

TEST_F(ChatPanelControllerFailureWatchTest, SilentFixRunsOnTheWorkPool)
{
    // The engine is shared by the whole process, so repairs registered earlier are cleared before
    // this test adds its own.
    SilentFixEngine::shared().resetForTesting();
    // Guards the list below, which the repair fills on a pool thread while the test thread reads
    // it.
    QMutex mutex;
    QList<std::pair<QString, QThread*>> seen;
    SilentFixEngine::shared().addRepair(
        [&](const QString& detail, const QString&, const CancelToken*) -> std::optional<SilentFixEngine::FixResult> {
            QMutexLocker lock(&mutex);
            seen.append({detail, QThread::currentThread()});
            // No value tells the engine that this repair produced no fix; the test only needs to
            // see that it was called.
            return std::nullopt;
        });
    engine->chat = {failureRow(ChatMessageRole::assistant, "Error: no such scheme")};

    controller->watchForFailures();
    controller->watchForFailures();

    const auto count = [&] {
        QMutexLocker lock(&mutex);
        return seen.size();
    };
    // qWaitFor keeps processing events while it polls, and gives up after its default timeout if
    // no repair has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() > 0; }));
    // Give a second (wrong) call the chance to show up.
    QThread::msleep(50);
    {
        // The inner block releases the lock before the engine is reset below.
        QMutexLocker lock(&mutex);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen.first().first, "Error: no such scheme");
        // The stored thread pointer is only compared, never followed, so it does not matter
        // whether that thread is still running.
        EXPECT_NE(seen.first().second, QThread::currentThread());
    }
    // The repair holds references to the local mutex and list, so it must be gone from the shared
    // engine before they are destroyed.
    SilentFixEngine::shared().resetForTesting();
}

} // namespace
