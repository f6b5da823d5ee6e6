/*
 * Follows chats through the engine's session controller, from opening and saving to deletion,
 * launch restore and the merge of a server copy, using real files in a private home and a loopback
 * HTTP server. A typical test stores sessions on disk, calls the controller, then compares live
 * state, message files, index, log lines and recorded requests. Launch reads and server fetches
 * run on the pool and come back through the event loop, so tests wait for a visible effect with
 * processEventsUntil(). A restart is played by building a new engine over the same files. The
 * engine holds a plain pointer to the chat store, so the store has to be built first and destroyed
 * last.
 */
#include "services/engine/sessions/ChatSessionController.h"

#include "engine/ChatSessionTestSupport.h"

#include "models/RecordJson.h"
#include "platform/CancelToken.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/cloud/MissionSyncText.h"
#include "services/account/DuziveServerProfile.h"
#include "services/account/DuziveServerStore.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/entry/RequestEntry.h"
#include "services/engine/AgentEngineSessionRuns.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/engine/live/LiveState.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"
#include "support/MissionSamples.h"
#include "services/projects/ProjectRegistry.h"
#include "services/routing/ModelRegistry.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"
#include "support/LiveStateSeed.h"
#include "support/RunPartsSeed.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// An invented key that must not survive a save: the first test puts it in a user message, then
// looks for it in the message file and in the pushed body.
const QString kSecret = QStringLiteral("sk-abcdefghij1234567890");

// A server reply that carries a stored copy of `messages` and, when given, a mission.
QByteArray sessionsFetchReply(const QList<ChatMessage>& messages,
                              const std::optional<MissionManifest>& mission = std::nullopt)
{
    QJsonArray chat;
    for (const StoredChatMessage& stored : ChatSessionCodec::store(messages))
        chat.append(stored.toJson());
    // The chat is a JSON array turned into text and placed as a string inside the outer object, so
    // it is encoded twice. The mission, when there is one, travels in the same way under its own
    // name.
    QJsonObject reply{{"ok", true}, {"chat_json", QString::fromUtf8(QJsonDocument(chat).toJson(QJsonDocument::Compact))}};
    if (mission)
        reply.insert("mission_json", MissionSyncText::encode(*mission));
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// An engine over its own chat store in a private home, with the vendor cloud played by
// a server on 127.0.0.1 that keeps no copies unless a test gives it one.
class ChatSessionControllerTest : public ::testing::Test {
protected:
    ChatSessionControllerTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        // The default answer is "no copy here", so opening a chat leaves its local messages alone.
        // Tests that need a server copy install a handler of their own.
        cloud.setHandler([](const FakeHttpServer::RecordedRequest&) {
            return FakeHttpServer::json(R"({"ok":false})", 404);
        });
        // Every base the copy client knows points at the fake, so nothing leaves loopback.
        DuziveServerStore::apiBaseOverrideSetting.set(cloud.baseUrl());
        DuziveServerBases::lanServer.set(cloud.baseUrl());
        DuziveServerBases::cloud.set(cloud.baseUrl());
        // Store and engine come after the addresses are set, so whatever they start already goes
        // to the fake server. The engine receives a bare pointer to the store and doesn't own it.
        store = std::make_unique<ChatSessionStore>();
        engine = std::make_unique<AgentEngine>();
        sessions().setSessionStore(store.get());
    }

    ~ChatSessionControllerTest() override
    {
        // Pushes and server-copy checks still on their way end within this test.
        WorkPool::pool()->waitForDone();
        // Results that the pool handed to this thread are delivered while the engine and the store
        // still exist. The order matters: drain the pool, deliver, then destroy.
        QCoreApplication::processEvents();
        // The engine goes before the store it points to.
        engine.reset();
        store.reset();
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // The part under test, as the engine owns it.
    ChatSessionController& sessions() { return engine->sessions(); }

    static QString makeProject(const QString& name) { return makeChatTestProject(name); }
    static ChatMessage message(ChatMessageRole role, const QString& text) { return chatTestMessage(role, text); }

    // A session on disk (record and message file) holding `messages`, newest first.
    ChatSessionRecord storeSession(const std::optional<QString>& project, const QList<ChatMessage>& messages,
                                   const QString& title = QStringLiteral("Earlier chat"))
    {
        const QDateTime now = clockScope.clock().now();
        const ChatSessionRecord record{QUuid::createUuid(), ChatSessionStore::normalizedProject(project), title,
                                       now, now};
        QList<ChatSessionRecord> index = store->index();
        // Prepending keeps the index newest first, the order that the deletion and launch tests
        // count on when they expect a certain chat to come next.
        index.prepend(record);
        store->setIndex(index);
        store->saveIndex();
        // Written straight to the file, past the controller, so a test can put rows on disk that
        // opening the chat would drop or rewrite.
        EXPECT_TRUE(ChatSessionFiles::writeMessages(record.id, ChatSessionCodec::store(messages)));
        // Moves the fixed clock on by one second, so two sessions stored in a row differ in time
        // and the later one is clearly the newer.
        clockScope.clock().advance(std::chrono::seconds(1));
        return record;
    }

    // A missing or unreadable file gives an empty list, the same as a chat without messages. Tests
    // that must tell these apart look at the file itself.
    static QList<StoredChatMessage> fileMessages(const QUuid& id)
    {
        return ChatSessionFiles::readMessages(id).value_or(QList<StoredChatMessage>());
    }

    // The file on disk, once the saves so far have landed.
    static QByteArray fileBytes(const QString& path)
    {
        ChatSessionStore::flush();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool fileExists(const QString& path)
    {
        ChatSessionStore::flush();
        return QFile::exists(path);
    }

    // Matches the complete line. The expected lines mostly carry a session id, so an entry about
    // another session can't satisfy them.
    static qsizetype loggedCount(const QString& line)
    {
        qsizetype count = 0;
        for (const StudioLogEntry& entry : StudioLog::entries())
            count += entry.message == line ? 1 : 0;
        return count;
    }
    static bool logged(const QString& line) { return loggedCount(line) > 0; }

    // Picks the uploads out of the recorded traffic by method and by the end of the path, so
    // fetches of server copies don't count as saves.
    QList<FakeHttpServer::RecordedRequest> pushes() const
    {
        QList<FakeHttpServer::RecordedRequest> found;
        for (const auto& request : cloud.requests()) {
            if (request.method == QLatin1String("POST") && request.path.endsWith(QLatin1String("/session")))
                found.append(request);
        }
        return found;
    }

    // The session id closes the path, while the project travels as a query value and so doesn't
    // get in the way of the match.
    QList<FakeHttpServer::RecordedRequest> fetchesOf(const QUuid& id) const
    {
        QList<FakeHttpServer::RecordedRequest> found;
        for (const auto& request : cloud.requests()) {
            if (request.method == QLatin1String("GET") && request.path.endsWith(RecordJson::uuidText(id)))
                found.append(request);
        }
        return found;
    }

    // Members are built in this order and destroyed in reverse. Home, clock and server are
    // therefore in place before the store and the engine, and outlast both.
    TestHome home;
    TestClock::Scope clockScope;
    FakeHttpServer cloud;
    std::unique_ptr<ChatSessionStore> store;
    std::unique_ptr<AgentEngine> engine;
};

TEST_F(ChatSessionControllerTest, SavedChatReachesDiskIndexDefaultsAndCloudUnderItsProject)
{
    const QString project = makeProject(QStringLiteral("Alpha"));
    const QString key = ChatSessionStore::normalizedProject(project);
    // An empty key stands for Home. Without this check, the comparisons below could pass for a
    // chat that had lost its project.
    ASSERT_FALSE(key.isEmpty());

    // Nothing is open yet: a save writes and pushes nothing.
    sessions().persistCurrentSession(project);
    EXPECT_TRUE(store->index().isEmpty());

    // Opens a session and locks the chat to the project in one step; the save further down relies
    // on that lock.
    sessions().ensureChatSession(project);
    ASSERT_TRUE(engine->live().currentSessionID());
    const QUuid id = *engine->live().currentSessionID();
    EXPECT_EQ(engine->live().activeChatProjectPath(), key);

    // Three rows of which two are stored: the streaming row is a placeholder for a reply in
    // progress and must not reach the disk.
    engine->chatRows().setMessages({message(ChatMessageRole::user, QStringLiteral("Build a timer, key ") + kSecret),
                         message(ChatMessageRole::streaming, QStringLiteral("thinking…")),
                         message(ChatMessageRole::assistant, QStringLiteral("Done: the timer runs."))});
    // No project is passed this time. The save still has to file the chat under Alpha, taken from
    // the lock that is already in place.
    sessions().persistCurrentSession(std::nullopt);

    const QList<StoredChatMessage> saved = fileMessages(id);
    ASSERT_EQ(saved.size(), 2);
    // The key is gone but the words before it remain, so the text is cleaned and not thrown away.
    EXPECT_FALSE(saved[0].text.contains(kSecret));
    EXPECT_TRUE(saved[0].text.startsWith(QStringLiteral("Build a timer")));
    EXPECT_EQ(saved[1].text, QStringLiteral("Done: the timer runs."));

    const auto index = ChatSessionFiles::readIndex();
    ASSERT_EQ(index.state, ChatSessionFiles::IndexRead::State::Loaded);
    ASSERT_FALSE(index.records.isEmpty());
    EXPECT_EQ(index.records.first().id, id);
    EXPECT_EQ(index.records.first().projectPath, key);
    // The title comes from the first user message. Just its beginning is compared, since the
    // message ends in the key that was removed.
    EXPECT_TRUE(index.records.first().title.startsWith(QStringLiteral("Build a timer")));

    // The save also notes this chat as the last active one, the id in its text form and the
    // project as its normalised key.
    EXPECT_EQ(ChatSessionStore::lastActiveSessionSetting.stored(), RecordJson::uuidText(id));
    EXPECT_EQ(ChatSessionStore::lastActiveProjectSetting.stored(), key);

    // Waits for traffic of any kind first, then for an upload in particular, because a request to
    // the server need not be a push.
    ASSERT_TRUE(cloud.waitForRequests(1));
    ASSERT_TRUE(processEventsUntil([&] { return !pushes().isEmpty(); }));
    ASSERT_EQ(pushes().size(), 1); // the save without a session sent nothing
    const QJsonObject body = QJsonDocument::fromJson(pushes().last().body).object();
    EXPECT_EQ(body.value("project_path").toString(), key);
    EXPECT_EQ(body.value("session_id").toString(), RecordJson::uuidText(id));
    EXPECT_FALSE(pushes().last().body.contains(kSecret.toUtf8()));
}

TEST_F(ChatSessionControllerTest, HomeChatIsPushedUnderTheHomeKey)
{
    sessions().ensureChatSession(std::nullopt);
    engine->chatRows().setMessages({message(ChatMessageRole::user, QStringLiteral("hello there"))});
    sessions().persistCurrentSession(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return !pushes().isEmpty(); }));
    // A Home chat has an empty project in the index, but the server needs a name for it, so the
    // push carries this fixed word instead.
    EXPECT_EQ(QJsonDocument::fromJson(pushes().last().body).object().value("project_path").toString(),
              QStringLiteral("__home__"));
}

// The limit is 80 stored messages. A chat of 79 plus a streaming placeholder shows 80 rows and
// stays, while 80 real messages start a new thread. Counting rows on screen would rotate the first
// case too early.
TEST_F(ChatSessionControllerTest, RotationCountsStoredMessagesOnly)
{
    const QString project = makeProject(QStringLiteral("Beta"));
    struct Case {
        int stored;
        bool withPlaceholder;
        bool rotates;
    };
    for (const Case c : {Case{79, true, false}, Case{80, false, true}}) {
        SCOPED_TRACE(c.stored);
        // Each case begins in an empty chat, so the rows of the one before don't count towards the
        // limit.
        sessions().startNewChat(project);
        const QUuid before = *engine->live().currentSessionID();
        QList<ChatMessage> chat;
        for (int i = 0; i < c.stored; ++i)
            chat.append(message(i % 2 ? ChatMessageRole::assistant : ChatMessageRole::user,
                                QStringLiteral("line %1").arg(i)));
        if (c.withPlaceholder)
            chat.append(message(ChatMessageRole::streaming, QStringLiteral("…")));
        engine->chatRows().setMessages(chat);

        sessions().maybeRotateChatIfFull();

        if (!c.rotates) {
            EXPECT_EQ(engine->live().currentSessionID(), before);
            // Nothing was touched: the 79 messages and the placeholder are still on screen, 80
            // rows in all.
            EXPECT_EQ(engine->live().messages().size(), c.stored + 1);
            continue;
        }
        EXPECT_NE(engine->live().currentSessionID(), before);
        // The full chat has to be complete on disk, since after the rotation its file is where the
        // messages live.
        EXPECT_EQ(fileMessages(before).size(), c.stored);
        ASSERT_EQ(engine->live().messages().size(), 1);
        EXPECT_EQ(engine->live().messages().first().role, ChatMessageRole::assistant);
        EXPECT_EQ(engine->live().messages().first().text,
                  QStringLiteral("💬 Saved long chat — fresh thread in **Beta**. Older messages stay under Chats → Beta."));
        // The notice is the new chat's single row and has already been saved, so the fresh thread
        // doesn't depend on a later save to exist.
        EXPECT_EQ(fileMessages(*engine->live().currentSessionID()).size(), 1);
        const auto index = ChatSessionFiles::readIndex();
        // The index in memory and the one on disk must agree after the rotation, or a restart
        // would show a different list of chats.
        EXPECT_EQ(store->index(), index.records);
    }
}

TEST_F(ChatSessionControllerTest, OpeningAChatDropsAssistantErrorsAndSavesOnlyWhenOneWent)
{
    // Seven rows go in and five come out. The assistant's "Error:" reply and the slow-model notice
    // are dropped; the same prefix in a user row or a tool log stays, so the role decides together
    // with the text.
    const ChatSessionRecord withErrors = storeSession(
        std::nullopt, {message(ChatMessageRole::user, QStringLiteral("Error: what does this mean?")),
                       message(ChatMessageRole::assistant, QStringLiteral("Error: the model failed")),
                       message(ChatMessageRole::toolLog, QStringLiteral("Error: tool output")),
                       message(ChatMessageRole::assistant,
                               QStringLiteral("⏱ **Model is slow** at step 3 — continuing with local tools where "
                                              "possible.")),
                       // Replies that only name what failure texts name too: a path in the
                       // Projects folder, a file not found.
                       message(ChatMessageRole::assistant,
                               QStringLiteral("📁 **Created HelloNotes** and switched chat + workspace here.\n\n"
                                              "Created at /home/u/DUZIVE/Projects/HelloNotes")),
                       message(ChatMessageRole::assistant,
                               QStringLiteral("notes.md was not found, so I wrote a new one.")),
                       message(ChatMessageRole::assistant, QStringLiteral("It means the build broke."))});
    // A hand-written file: any save would rewrite it in the compact form.
    const ChatSessionRecord clean = storeSession(std::nullopt, {});
    const QString cleanPath = ChatSessionFiles::messageFilePath(clean.id);
    const StoredChatMessage kept = ChatSessionCodec::store({message(ChatMessageRole::assistant, "All good.")}).first();
    // Indented JSON reads back as the same message but differs in bytes from what a save produces,
    // which makes an unneeded save visible.
    const QByteArray cleanBytes = QJsonDocument(QJsonArray{kept.toJson()}).toJson(QJsonDocument::Indented);
    ASSERT_TRUE(writeTestFile(cleanPath, cleanBytes));

    sessions().loadChatSession(withErrors.id, std::nullopt);
    QStringList texts;
    for (const ChatMessage& m : engine->live().messages())
        texts.append(m.text);
    EXPECT_EQ(texts, (QStringList{"Error: what does this mean?", "Error: tool output",
                                  "📁 **Created HelloNotes** and switched chat + workspace here.\n\n"
                                  "Created at /home/u/DUZIVE/Projects/HelloNotes",
                                  "notes.md was not found, so I wrote a new one.", "It means the build broke."}));
    // The cleaned list has also replaced the file, so the dropped rows don't return at the next
    // opening.
    EXPECT_EQ(fileMessages(withErrors.id).size(), 5);

    sessions().loadChatSession(clean.id, std::nullopt);
    ASSERT_EQ(engine->live().messages().size(), 1);
    EXPECT_EQ(fileBytes(cleanPath), cleanBytes);
}

TEST_F(ChatSessionControllerTest, DeletingFallsBackToTheProjectThenTheIndexThenANewChat)
{
    const QString gamma = makeProject(QStringLiteral("Gamma"));
    const QString delta = makeProject(QStringLiteral("Delta"));
    const ChatSessionRecord home = storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("home"))});
    const ChatSessionRecord gammaOld =
        storeSession(gamma, {message(ChatMessageRole::user, QStringLiteral("gamma one"))});
    const ChatSessionRecord gammaNew =
        storeSession(gamma, {message(ChatMessageRole::user, QStringLiteral("gamma two"))});

    // Another chat than the open one: the chat, the status and the open id stay.
    sessions().loadChatSession(gammaNew.id, gamma);
    const QString status = engine->live().statusLine();
    sessions().deleteChatSession(home.id);
    EXPECT_EQ(engine->live().currentSessionID(), gammaNew.id);
    EXPECT_EQ(engine->live().statusLine(), status);
    EXPECT_EQ(engine->live().messages().size(), 1);
    EXPECT_FALSE(fileExists(ChatSessionFiles::messageFilePath(home.id)));

    // The open chat: the project's other chat comes next.
    sessions().deleteChatSession(gammaNew.id);
    EXPECT_EQ(engine->live().currentSessionID(), gammaOld.id);
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("Chat deleted — press ↩ to send"));

    // No chat of the project left: the first of the whole index.
    const ChatSessionRecord deltaChat =
        storeSession(delta, {message(ChatMessageRole::user, QStringLiteral("delta"))});
    sessions().deleteChatSession(gammaOld.id);
    EXPECT_EQ(engine->live().currentSessionID(), deltaChat.id);
    // The lock moves along with the chat. Staying on Gamma would file the next messages under the
    // wrong project.
    EXPECT_EQ(engine->live().activeChatProjectPath(), ChatSessionStore::normalizedProject(delta));

    // Nothing left: a new empty chat for the deleted chat's project.
    sessions().deleteChatSession(deltaChat.id);
    ASSERT_TRUE(engine->live().currentSessionID());
    // The single record belongs to the replacement chat, which is listed at once although it has
    // no messages yet.
    ASSERT_EQ(store->index().size(), 1);
    EXPECT_EQ(store->index().first().id, *engine->live().currentSessionID());
    EXPECT_EQ(store->index().first().projectPath, ChatSessionStore::normalizedProject(delta));
    EXPECT_TRUE(engine->live().messages().isEmpty());
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("Chat deleted — press ↩ to send"));
}

TEST_F(ChatSessionControllerTest, ResumingTheProjectOfTheOpenChatStopsNothing)
{
    const QString project = makeProject(QStringLiteral("Epsilon"));
    storeSession(project, {message(ChatMessageRole::user, QStringLiteral("build the epsilon app"))});
    // Opens the stored chat before any run is marked as busy, so this first resume has nothing to
    // stop.
    sessions().resumeChatForProject(project);
    const std::optional<QUuid> open = engine->live().currentSessionID();
    ASSERT_TRUE(open);

    auto run = std::make_shared<CancelToken>();
    // Puts a cancel token in the engine's foreground run without starting real work. Whether a
    // resume stopped the run can then be read from the token.
    RunPartsSeed(engine->runs()).foreground().markBusy(run, RunPartsSeed(engine->runs()).foreground().startedAt());
    engine->runStatusLine().setRunning(true);
    // Progress text posted by the run itself. A resume that reopened the chat would replace it
    // with a status of its own.
    engine->runStatusLine().post(StatusSource::run, QStringLiteral("40% — Building"));

    // The same folder, written another way.
    sessions().resumeChatForProject(project + QStringLiteral("/"));

    EXPECT_FALSE(run->isCancelled());
    EXPECT_TRUE(engine->live().isRunning());
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("40% — Building"));
    EXPECT_EQ(engine->live().currentSessionID(), open);

    // Another project stops the run.
    sessions().resumeChatForProject(makeProject(QStringLiteral("Zeta")));
    EXPECT_TRUE(run->isCancelled());
    EXPECT_FALSE(engine->live().isRunning());
    EXPECT_EQ(engine->live().activeChatProjectPath(), ChatSessionStore::normalizedProject(makeProject("Zeta")));
}

// Opening a folder follows the chat to that folder's own chats; the chat that was open
// stays filed under the project it was made in, also when the folder has no chat yet.
TEST_F(ChatSessionControllerTest, OpeningAnotherFolderNeverRefilesTheOpenChat)
{
    const QString notes = makeProject(QStringLiteral("HelloNotes"));
    const ChatSessionRecord chat =
        storeSession(notes, {message(ChatMessageRole::user, QStringLiteral("make a notes app called HelloNotes"))});
    const struct {
        const char* what;
        // The label goes into the failure messages, which would otherwise not tell which folder
        // was being opened.
        QString folder;
    } opened[] = {
        {"a game's folder", makeProject(QStringLiteral("SpaceHop"))},
        // The folder of all projects is none of them: its new chat is a Home chat.
        {"the Projects folder shown for a folder outside it", DuziveInstallLayout::projectsRoot()},
    };
    for (const auto& c : opened) {
        // Every round starts from the notes chat again. The assertion stops the test if the chat
        // isn't open, since the checks that follow would then mean nothing.
        sessions().resumeChatForProject(notes);
        ASSERT_EQ(engine->live().currentSessionID(), chat.id) << c.what;
        sessions().followOpenedFolder(c.folder);
        EXPECT_NE(engine->live().currentSessionID(), chat.id) << c.what;
        EXPECT_TRUE(engine->live().messages().isEmpty()) << c.what;
        // Without a lock the optional is empty, and value_or() turns that into the empty key that
        // stands for Home. This lets one comparison serve a project folder and the Projects folder
        // alike.
        EXPECT_EQ(engine->live().activeChatProjectPath().value_or(QString()), ChatSessionStore::normalizedProject(c.folder))
            << c.what;
        // The new chat's saves land under the folder opened, never on the earlier chat.
        sessions().persistCurrentSession(sessions().lastSessionProjectPath());
        // Reads the index back from disk, so the checks below see what was saved and not what
        // happened to be in memory.
        store->loadIndex();
        const QList<ChatSessionRecord> underNotes = store->sessions(notes);
        ASSERT_EQ(underNotes.size(), 1) << c.what;
        EXPECT_EQ(underNotes.first().id, chat.id) << c.what;
        EXPECT_TRUE(store->sessions(c.folder).constFirst().id != chat.id) << c.what;
    }
}

TEST_F(ChatSessionControllerTest, LaunchRestoreRunsOnce)
{
    const ChatSessionRecord first =
        storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("make a notes app"))},
                     QStringLiteral("make a notes app"));
    sessions().restoreOnLaunch(std::nullopt);
    // The chat is read on the pool: the window paints before it lands.
    EXPECT_FALSE(engine->live().currentSessionID());
    ASSERT_TRUE(processEventsUntil([&] { return engine->live().currentSessionID() == first.id; }));
    EXPECT_EQ(engine->live().messages().size(), 1);
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("Resumed: make a notes app"));
    EXPECT_TRUE(logged(QStringLiteral("Launch — restored chat \"make a notes app\" (%1)")
                           .arg(RecordJson::uuidText(first.id))));

    // Marked active, this chat is the one a second restore would choose. The first chat staying
    // open is therefore proof that the second call did nothing.
    const ChatSessionRecord second =
        storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("another"))});
    store->markActive(second.id);
    sessions().restoreOnLaunch(std::nullopt);
    // Waits for background tasks to end before looking, so a restore wrongly started would have
    // had time to land.
    EXPECT_TRUE(processEventsUntil([&] { return engine->runs().runningTasks().isEmpty(); }));
    EXPECT_EQ(engine->live().currentSessionID(), first.id);
}

// A quit while workers ran leaves their progress rows in the saved chat. After the
// restart no job runs: the rows say the work was interrupted, and nothing (the rows, the
// jobs, the task rows, the running flag) claims that it runs.
TEST_F(ChatSessionControllerTest, AfterARestartJobsThatRanWhenTheProgramEndedShowAsInterrupted)
{
    const ChatSessionRecord saved = storeSession(
        std::nullopt,
        {message(ChatMessageRole::user, QStringLiteral("build a notes app with six workers")),
         message(ChatMessageRole::jobProgress, QStringLiteral("🔄 Background running: Worker 1/6 · Scaffold")),
         message(ChatMessageRole::jobProgress,
                 QStringLiteral("🔄 **Worker 2/6 · Models** · writes the models — running in parallel")),
         message(ChatMessageRole::jobProgress, QStringLiteral("📋 Queued background job: add tests")),
         message(ChatMessageRole::jobProgress, QStringLiteral("✓ Build succeeded"))},
        QStringLiteral("build a notes app with six workers"));

    // The next launch, with a new engine as after a restart.
    engine = std::make_unique<AgentEngine>();
    sessions().setSessionStore(store.get());
    sessions().restoreOnLaunch(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return engine->live().currentSessionID() == saved.id; }));

    QStringList rows;
    for (const ChatMessage& row : engine->live().messages()) {
        if (row.role == ChatMessageRole::jobProgress)
            rows << row.text;
    }
    // Three wordings of unfinished work get the same mark: a running job, a worker whose "running
    // in parallel" ending is cut off, and a queued job. The finished build isn't unfinished work
    // and keeps its text.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("⏹ Interrupted: Worker 1/6 · Scaffold"),
                                 QStringLiteral("⏹ Interrupted: **Worker 2/6 · Models** · writes the models"),
                                 QStringLiteral("⏹ Interrupted: add tests"), QStringLiteral("✓ Build succeeded")}));
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_EQ(engine->taskManager().runningCount(), 0);
    EXPECT_FALSE(engine->live().isRunning());
    // The status line names the restored chat, and it must not suggest that its old jobs carry on.
    EXPECT_FALSE(engine->live().statusLine().contains(QLatin1String("running"))) << engine->live().statusLine().toStdString();

    // The next save keeps what is true now.
    sessions().persistCurrentSession(std::nullopt);
    // Looks at the file rather than the screen: without this, the old claim could come back at the
    // next opening.
    for (const StoredChatMessage& row : fileMessages(saved.id))
        EXPECT_FALSE(row.text.contains(QLatin1String("Background running"))) << row.text.toStdString();
}

// A worker mission's chat: each worker's start row names its job; the first two ended with
// their cards, the third was still running when the program quit.
TEST_F(ChatSessionControllerTest, ReopenedChatKeepsItsRowsAndOnlyAJobLeftRunningAtTheQuitIsMarkedOnce)
{
    // Builds a row tied to a job. Start row and completion card share the job's id, which is how a
    // finished worker is told from one that was cut short.
    const auto jobRow = [](ChatMessageRole role, const QString& text, const QUuid& job) {
        ChatMessage row = chatTestMessage(role, text);
        row.jobID = job;
        return row;
    };
    const QUuid w1 = QUuid::createUuid();
    const QUuid w2 = QUuid::createUuid();
    const QUuid w3 = QUuid::createUuid();
    // Rows 1 to 3 are the start rows and rows 4 and 5 the completion cards of the first two
    // workers. Only w3 has a start without an end.
    const QList<ChatMessage> said{
        message(ChatMessageRole::user, QStringLiteral("build a notes app with three workers")),
        jobRow(ChatMessageRole::jobProgress, QStringLiteral("🔄 Background running: Worker 1/3 · Scaffold"), w1),
        jobRow(ChatMessageRole::jobProgress, QStringLiteral("🔄 Background running: Worker 2/3 · Models"), w2),
        jobRow(ChatMessageRole::jobProgress, QStringLiteral("🔄 Background running: Worker 3/3 · Tests"), w3),
        jobRow(ChatMessageRole::jobComplete,
               QStringLiteral("✅ BACKGROUND JOB COMPLETE: Worker 1/3 · Scaffold\n─────────────────\nScaffolded."), w1),
        jobRow(ChatMessageRole::jobComplete,
               QStringLiteral("✅ BACKGROUND JOB COMPLETE: Worker 2/3 · Models\n─────────────────\nModels written."), w2),
    };
    const ChatSessionRecord workers = storeSession(std::nullopt, said, QStringLiteral("build a notes app"));
    const ChatSessionRecord other =
        storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("what is a closure"))});
    // A generic lambda, because it is used on live messages and on stored ones, which are
    // different types that both have a text.
    auto texts = [](const auto& rows) {
        QStringList list;
        for (const auto& row : rows)
            list << row.text;
        return list;
    };
    QStringList afterTheQuit = texts(said);
    // Index 3 is the third worker's start row. The first two keep their "running" wording, since a
    // card further down already says how they ended.
    afterTheQuit[3] = QStringLiteral("⏹ Interrupted: Worker 3/3 · Tests");

    // After the restart (a new engine and a fresh store over the same files): the chat
    // opens with the one unfinished job marked, and is saved so.
    const auto restart = [&] {
        // Pending saves have to reach the disk before the store is dropped, since the new store
        // knows just what the files hold.
        ChatSessionStore::flush();
        // The engine is released before the store is replaced, because it still points to the old
        // one.
        engine.reset();
        store = std::make_unique<ChatSessionStore>();
        engine = std::make_unique<AgentEngine>();
        sessions().setSessionStore(store.get());
    };
    restart();
    // The other session was stored later and is the newer one, so the workers' chat has to be
    // marked active for the launch to choose it.
    store->markActive(workers.id);
    sessions().restoreOnLaunch(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return engine->live().currentSessionID() == workers.id; }));
    EXPECT_EQ(texts(engine->live().messages()), afterTheQuit);
    // The file is waited for separately, because the marked rows can be on screen before their
    // save has landed.
    ASSERT_TRUE(processEventsUntil([&] { return texts(fileMessages(workers.id)) == afterTheQuit; }));

    // Switching away and back shows the rows as they were saved, and saves nothing new.
    sessions().loadChatSession(other.id, std::nullopt);
    sessions().loadChatSession(workers.id, std::nullopt);
    EXPECT_EQ(texts(engine->live().messages()), afterTheQuit);
    EXPECT_EQ(texts(fileMessages(workers.id)), afterTheQuit);
    // The rows keep the jobs they name.
    for (const StoredChatMessage& row : fileMessages(workers.id))
        EXPECT_EQ(row.jobID.has_value(), row.role.startsWith(QLatin1String("job"))) << row.text.toStdString();

    // A second restart finds nothing more to mark: the mark is made once.
    restart();
    // Opened directly this time and not through the launch restore. The row already reads
    // "Interrupted", so a second pass must neither add another mark nor change the file.
    sessions().loadChatSession(workers.id, std::nullopt);
    EXPECT_EQ(texts(engine->live().messages()), afterTheQuit);
    EXPECT_EQ(texts(fileMessages(workers.id)), afterTheQuit);
}

// A chat that this run of the program wrote: the job it stopped stays as it was said.
TEST_F(ChatSessionControllerTest, SwitchingBackToAChatOfThisRunRewritesNoRow)
{
    const ChatSessionRecord other =
        storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("what is a closure"))});
    sessions().startNewChat(std::nullopt);
    const QUuid opened = *engine->live().currentSessionID();
    // The same wording that a restart turns into "Interrupted". The difference is that this chat
    // was opened and written by the engine still in use.
    ChatMessage row = message(ChatMessageRole::jobProgress, QStringLiteral("🔄 Background running: index the assets"));
    row.jobID = QUuid::createUuid();
    sessions().appendChatMessage(ChatMessageRole::user, QStringLiteral("index the assets"));
    QList<ChatMessage> rows = engine->live().messages();
    rows.append(row);
    // Puts the row in the live state directly, without starting a job, and the save below then
    // writes it to the chat's file.
    LiveStateSeed(engine->live()).setMessages(rows);
    sessions().persistCurrentSession(std::nullopt);

    // Leaving and returning makes the controller read the rows from the file again, the point at
    // which an old chat would be marked.
    sessions().loadChatSession(other.id, std::nullopt);
    sessions().loadChatSession(opened, std::nullopt);
    ASSERT_EQ(engine->live().messages().size(), 2);
    EXPECT_EQ(engine->live().messages().last().text, QStringLiteral("🔄 Background running: index the assets"));
    EXPECT_EQ(fileMessages(opened).last().text, QStringLiteral("🔄 Background running: index the assets"));
}

// What is said before any chat session is open (a fresh home) is saved in a session of
// its own, and stays when the user then creates a project.
TEST_F(ChatSessionControllerTest, FirstChatOfAFreshHomeStaysWhenAProjectIsCreated)
{
    // A model is known, as after the first start; neither request needs to ask it.
    ModelRegistry registry;
    ModelProfile profile;
    profile.id = QUuid::createUuid();
    profile.name = QStringLiteral("Local");
    profile.provider = AIProviderKind::ollama;
    profile.baseURL = QStringLiteral("http://127.0.0.1:9");
    profile.modelID = QStringLiteral("scripted-model");
    registry.setProfiles({profile});
    registry.setActiveProfileID(profile.id);
    engine->setRegistry(&registry);

    // The home is empty, so the restore ends without opening a chat. The wait makes sure it is
    // finished and can't interfere with the message sent next.
    sessions().restoreOnLaunch(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return engine->runs().runningTasks().isEmpty(); }));
    ASSERT_FALSE(engine->live().currentSessionID());
    // No session is open here, so sending has to create one. The wait for two rows covers the
    // user's message and the reply to it.
    engine->send(QStringLiteral("hello"));
    ASSERT_TRUE(processEventsUntil([&] { return engine->live().messages().size() >= 2; }));

    // The user names the new project; it is scaffolded on the pool and the chat moves to
    // a new chat in it.
    (void)engine->entry().naming().finishCreateProject(QStringLiteral("TideTracker"), QStringLiteral("apple_app"),
                                                        DuziveInstallLayout::projectsRoot(),
                                                        QStringLiteral("make a tide tracker app"));
    // Two conditions, because the "Created" row alone doesn't mean the background work is over. On
    // a timeout the last row is printed, which shows how far the creation got.
    ASSERT_TRUE(processEventsUntil([&] {
        const QList<ChatMessage>& rows = engine->live().messages();
        return !rows.isEmpty() && rows.last().text.startsWith(QStringLiteral("📁 **Created "))
            && engine->runs().runningTasks().isEmpty();
    })) << (engine->live().messages().isEmpty() ? std::string() : engine->live().messages().last().text.toStdString());
    const QString project = ChatSessionStore::normalizedProject(engine->live().activeChatProjectPath());
    ASSERT_FALSE(project.isEmpty());

    // A fresh store over the same files, as after a restart, lists both chats.
    ChatSessionStore::flush();
    const ChatSessionStore reread;
    QStringList titles;
    std::optional<ChatSessionRecord> hello;
    for (const ChatSessionRecord& record : reread.index()) {
        // Collected for the failure messages: each entry joins title and project, so a misfiled
        // chat can be recognised from the test output.
        titles << record.title + QLatin1Char('@') + record.projectPath;
        if (record.title == QStringLiteral("hello"))
            hello = record;
    }
    ASSERT_TRUE(hello) << titles.join(u',').toStdString();
    // An empty path means the chat is still a Home chat. Creating TideTracker opened a chat of its
    // own there and didn't carry this one along.
    EXPECT_TRUE(hello->projectPath.isEmpty()) << titles.join(u',').toStdString();
    const QList<StoredChatMessage> kept = fileMessages(hello->id);
    // Guards the access to the second message below. Stored rows hold the role as text, unlike
    // live ones.
    ASSERT_GE(kept.size(), 2);
    EXPECT_EQ(kept.first().text, QStringLiteral("hello"));
    EXPECT_EQ(kept.at(1).role, QStringLiteral("assistant"));
    EXPECT_FALSE(reread.sessions(project).isEmpty()) << titles.join(u',').toStdString();
}

TEST_F(ChatSessionControllerTest, LaunchChatNeverLandsOverAChatOpenedWhileItWasRead)
{
    const ChatSessionRecord launch =
        storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("the launch chat"))},
                     QStringLiteral("the launch chat"));
    const ChatSessionRecord picked =
        storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("the chat the user picked"))});
    // The launch reads the history while the chat below opens: it may find that chat already
    // saved and choose it, or the launch chat. Either way nothing lands over the open one.
    const auto droppedCount = [] {
        qsizetype count = 0;
        for (const StudioLogEntry& entry : StudioLog::entries())
            count += entry.message.startsWith(QStringLiteral("Launch — another chat was opened first; ")) ? 1 : 0;
        return count;
    };

    struct Case {
        const char* name;
        // Each case pairs what the user does during the read with a check that its result is still
        // on screen at the end.
        std::function<void()> meanwhile;
        std::function<bool()> opened;
    };
    const Case cases[] = {
        {"another chat picked", [&] { sessions().loadChatSession(picked.id, std::nullopt); },
         [&] { return engine->live().currentSessionID() == picked.id; }},
        {"a new chat started", [&] { sessions().startNewChat(std::nullopt); },
         [&] { return engine->live().messages().isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The action of the previous round leaves another chat active, so the launch chat is
        // marked again for every round.
        store->markActive(launch.id);
        // An engine restores once, so each round needs a new one.
        engine = std::make_unique<AgentEngine>();
        sessions().setSessionStore(store.get());
        // The log keeps the entries of the round before. Comparing with the count taken here makes
        // the wait react to this round's entry.
        const qsizetype droppedBefore = droppedCount();
        sessions().restoreOnLaunch(std::nullopt);
        // Runs right after the restore was started and before the event loop turns again, so the
        // chat that was read can't have landed yet.
        c.meanwhile();
        ASSERT_TRUE(processEventsUntil([&] { return droppedCount() > droppedBefore; }));
        EXPECT_TRUE(c.opened());
        EXPECT_NE(engine->live().currentSessionID(), launch.id);
    }
}

// A long launch chat reaches the views newest first and then a slice at a time; whatever
// happens meanwhile, the chat ends whole and in order, on screen and on disk.
TEST_F(ChatSessionControllerTest, LongLaunchChatLandsWholeAndInOrderWhateverHappensMeanwhile)
{
    // 700 rows, of which 699 are kept. Odd rows come from the assistant, so row 5 is an assistant
    // error that opening the chat drops; the others are numbered, which makes any gap or swap
    // visible.
    QList<ChatMessage> rows;
    QStringList kept;
    for (int i = 0; i < 700; ++i) {
        const bool user = i % 2 == 0;
        const QString text = i == 5 ? QStringLiteral("Error: the model timed out") : QStringLiteral("row %1").arg(i);
        rows.append(message(user ? ChatMessageRole::user : ChatMessageRole::assistant, text));
        if (i != 5)
            kept << text;
    }
    const ChatSessionRecord picked =
        storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("the chat the user picked"))});
    auto textsOf = [](const auto& list) {
        QStringList texts;
        for (const auto& row : list)
            texts << row.text;
        return texts;
    };

    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        QStringList shown;
        QStringList saved;
    };
    // Each case states what must be on screen and what must be in the launch chat's file. They
    // differ when another chat is opened: the screen shows that one, while the long chat still has
    // to be complete on disk.
    const Case cases[] = {
        {"nothing", [] {}, kept, kept},
        {"a save", [&] {
             // A save while just the newest rows are on screen must write the complete chat.
             // Writing what is visible would cut off the older messages for good.
             sessions().persistCurrentSession(std::nullopt);
             EXPECT_EQ(textsOf(fileMessages(*engine->live().currentSessionID())), kept);
         },
         kept, kept},
        {"a new row", [&] { sessions().appendChatMessage(ChatMessageRole::user, QStringLiteral("one more")); },
         kept + QStringList{"one more"}, kept + QStringList{"one more"}},
        {"another chat opened", [&] { sessions().loadChatSession(picked.id, std::nullopt); },
         QStringList{"the chat the user picked"}, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for every case, because the restore and the action in the middle of it both
        // change the file.
        const ChatSessionRecord launch = storeSession(std::nullopt, rows, QStringLiteral("the long chat"));
        store->markActive(launch.id);
        engine = std::make_unique<AgentEngine>();
        sessions().setSessionStore(store.get());
        // The moment the chat opens, with the newest rows only, the user acts.
        QStringList atOpen;
        QMetaObject::Connection opened = QObject::connect(&engine->live(), &LiveState::messagesChanged, [&] {
            // Reacts once per round, to the first change that shows the launch chat. The list is
            // filled before the action runs, because the action changes messages too and would
            // otherwise call this handler again from inside itself.
            if (engine->live().currentSessionID() != launch.id || !atOpen.isEmpty())
                return;
            atOpen = textsOf(engine->live().messages());
            c.meanwhile();
        });
        sessions().restoreOnLaunch(std::nullopt);
        // Both parts are needed: the list shows that the chat opened and the action ran, the empty
        // task list that the remaining slices have landed.
        ASSERT_TRUE(processEventsUntil([&] { return !atOpen.isEmpty() && engine->runs().runningTasks().isEmpty(); }));
        // The handler captures locals of this round by reference, so it is disconnected before
        // they go out of scope.
        QObject::disconnect(opened);
        EXPECT_LT(atOpen.size(), kept.size());
        // The first slice must be the end of the chat. If 100 rows were shown, mid(599) gives the
        // last 100 of the 699.
        EXPECT_EQ(atOpen, kept.mid(kept.size() - atOpen.size()));
        EXPECT_EQ(textsOf(engine->live().messages()), c.shown);
        // Saved whole: by the chat that was opened, else once the dropped error is gone.
        EXPECT_EQ(textsOf(fileMessages(launch.id)), c.saved);
    }
}

TEST_F(ChatSessionControllerTest, EndToEndModeOnlySetsItsStatus)
{
    storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("anything"))});
    // The variable is set around the restore call alone. It is removed before the checks, so a
    // failed check can't leave it behind for later tests in the process.
    qputenv("DUZIVE_E2E_PROMPT", "");
    sessions().restoreOnLaunch(std::nullopt);
    qunsetenv("DUZIVE_E2E_PROMPT");
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("E2E — waiting for injected prompt"));
    EXPECT_FALSE(engine->live().currentSessionID());
}

TEST_F(ChatSessionControllerTest, ServerCopyReplacesTheChatOnlyWhileItsSessionIsStillOpen)
{
    // Two Home chats with recognisable texts, so the row on screen tells which chat it came from
    // and whether it is the local or the server version.
    const ChatSessionRecord a = storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("local a"))});
    const ChatSessionRecord b = storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("local b"))});
    const QByteArray copyOfA = sessionsFetchReply(
        {message(ChatMessageRole::user, QStringLiteral("server a")),
         message(ChatMessageRole::assistant, QStringLiteral("Error: stale failure"))});
    cloud.setHandler([&](const FakeHttpServer::RecordedRequest& request) {
        if (request.method == QLatin1String("GET") && request.path.endsWith(RecordJson::uuidText(a.id))) {
            FakeHttpServer::Reply reply = FakeHttpServer::json(copyOfA);
            // The delay keeps the copy of the first chat on its way while the second one opens.
            // Without it, the order that is tested would be a matter of luck.
            reply.delay = std::chrono::milliseconds(150);
            return reply;
        }
        return FakeHttpServer::json(R"({"ok":false})", 404);
    });

    // Opened and left before the copy arrives: the copy is dropped.
    sessions().loadChatSession(a.id, std::nullopt);
    sessions().loadChatSession(b.id, std::nullopt);
    const QString dropped = QStringLiteral("Dropped late server workspace sync for ") + RecordJson::uuidText(a.id);
    // The log line is the sign that the copy arrived and was turned away. Checking the chat
    // earlier would pass simply because nothing had come yet.
    ASSERT_TRUE(processEventsUntil([&] { return logged(dropped); }));
    ASSERT_EQ(engine->live().messages().size(), 1);
    EXPECT_EQ(engine->live().messages().first().text, QStringLiteral("local b"));
    EXPECT_EQ(fileMessages(b.id).first().text, QStringLiteral("local b"));

    // Still open when it arrives: the copy wins, without its error reply.
    sessions().loadChatSession(a.id, std::nullopt);
    const QString merged = QStringLiteral("Merged server workspace sync for ") + RecordJson::uuidText(a.id);
    ASSERT_TRUE(processEventsUntil([&] { return logged(merged); }));
    // The copy holds two rows and one remains: its error reply is dropped just as it would be from
    // a local file.
    ASSERT_EQ(engine->live().messages().size(), 1);
    EXPECT_EQ(engine->live().messages().first().text, QStringLiteral("server a"));
    ASSERT_FALSE(fetchesOf(a.id).isEmpty());
    // The fetch names the Home project with the same word as the push, so both refer to the same
    // copy on the server.
    EXPECT_EQ(fetchesOf(a.id).first().queryValue(QStringLiteral("project")), QStringLiteral("__home__"));
}

TEST_F(ChatSessionControllerTest, ServerCopyArrivingAfterItsControllerOrEngineIsGoneTouchesNothing)
{
    const ChatSessionRecord a = storeSession(std::nullopt, {message(ChatMessageRole::user, QStringLiteral("local a"))});
    const QByteArray copyOfA = sessionsFetchReply({message(ChatMessageRole::user, QStringLiteral("server a"))});
    cloud.setHandler([&](const FakeHttpServer::RecordedRequest&) {
        FakeHttpServer::Reply reply = FakeHttpServer::json(copyOfA);
        reply.delay = std::chrono::milliseconds(100);
        return reply;
    });
    const QString merged = QStringLiteral("Merged server workspace sync for ") + RecordJson::uuidText(a.id);
    // Lets the fetch on the pool return and its waiting coroutine resume.
    const auto settle = [] {
        // First the pool finishes the fetch, then a few turns of the event loop run what it
        // posted, including work that the first turn posts in its place. Only then does an absent
        // log line mean anything.
        WorkPool::pool()->waitForDone();
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    // A controller that goes while the engine stays: the copy never reaches the chat.
    AgentEngineSessionRuns runs(engine->runs());
    // A second controller over the engine's own parts. It can be destroyed alone while the live
    // state its late reply would write to still exists.
    auto controller = std::make_unique<ChatSessionController>(ChatSessionController::Siblings{
        engine->live(), engine->chatRows(), engine->activity(), engine->runStatusLine(), engine->chatPanel(),
        engine->missions(), engine->missionProgress(), runs, engine->workspaceActions(),
        engine->hostServices(), *engine});
    controller->setSessionStore(store.get());
    controller->loadChatSession(a.id, std::nullopt);
    // Destroyed right after the load, while the server still holds back the reply. The request
    // itself isn't called off, as the wait below shows; it is the result that must be ignored.
    controller.reset();
    ASSERT_TRUE(processEventsUntil([&] { return fetchesOf(a.id).size() == 1; }));
    settle();
    EXPECT_FALSE(logged(merged));
    ASSERT_EQ(engine->live().messages().size(), 1);
    EXPECT_EQ(engine->live().messages().first().text, QStringLiteral("local a"));

    // The engine, and its controller with it, going first.
    sessions().loadChatSession(a.id, std::nullopt);
    engine.reset();
    // The count covers both halves of the test: one fetch by the separate controller and one by
    // the engine's own.
    ASSERT_TRUE(processEventsUntil([&] { return fetchesOf(a.id).size() == 2; }));
    settle();
    EXPECT_FALSE(logged(merged));
    // With the engine gone there is no live state left to inspect, so the file has to show that
    // the local chat is intact.
    EXPECT_EQ(fileMessages(a.id).first().text, QStringLiteral("local a"));
}

TEST_F(ChatSessionControllerTest, ServerMissionIsKeptForAProjectChatButNeverForHome)
{
    const QString project = makeProject(QStringLiteral("Kappa"));
    const ChatSessionRecord home = storeSession(std::nullopt, {message(ChatMessageRole::user, "home chat")});
    const ChatSessionRecord kappa = storeSession(project, {message(ChatMessageRole::user, "kappa chat")});
    const MissionManifest mission
        = MissionSamples::manifest({MissionSamples::job("job-1", MissionJobStatus::queued)}, QStringLiteral("paused"));
    // The same mission is offered for both chats, so any difference in what is kept comes from the
    // project and not from the reply.
    cloud.setHandler([&](const FakeHttpServer::RecordedRequest&) {
        return FakeHttpServer::json(sessionsFetchReply({message(ChatMessageRole::user, "from server")}, mission));
    });

    for (const ChatSessionRecord& record : {home, kappa}) {
        sessions().loadChatSession(record.id, std::nullopt);
        const QString merged = QStringLiteral("Merged server workspace sync for ") + RecordJson::uuidText(record.id);
        // Waits for each merge before the next chat is opened, because a copy arriving after its
        // chat was left would be dropped.
        ASSERT_TRUE(processEventsUntil([&] { return logged(merged); }));
    }
    // Home could reach the mission store as the server's word for it or as an empty path, so
    // neither may have produced a file.
    EXPECT_FALSE(QFile::exists(MissionManifestStore::manifestPath(QStringLiteral("__home__"))));
    EXPECT_FALSE(QFile::exists(MissionManifestStore::manifestPath(QString())));
    // Saved as it came, with the time of the save as its own stamp.
    std::optional<MissionManifest> saved = MissionManifestStore::load(project);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->updatedAt, mission.updatedAt);
    // The stamp is known to differ, so it is set back to the original before the rest of the
    // manifest is compared as a whole.
    saved->updatedAt = mission.updatedAt;
    EXPECT_EQ(*saved, mission);
    ASSERT_TRUE(engine->missions().manifestScheduler());
    // The scheduler has taken over the jobs as well. They equal the ones sent, queued state
    // included, so receiving the mission didn't set its job going.
    EXPECT_EQ(engine->missions().manifestScheduler()->manifest().jobs, mission.jobs);
}

TEST_F(ChatSessionControllerTest, UndecodableMessageFileIsKeptAsideBeforeTheChatMovesOn)
{
    const ChatSessionRecord damaged = storeSession(std::nullopt, {});
    const QString path = ChatSessionFiles::messageFilePath(damaged.id);
    // The JSON breaks off inside a string, so it can't be parsed, although a person could still
    // rescue text from it.
    const QByteArray bytes = R"([{"role":"user","text":"half a mess)";
    ASSERT_TRUE(writeTestFile(path, bytes));

    sessions().loadChatSession(damaged.id, std::nullopt);
    // The user sees an empty chat and not an error, which makes the chat look like one that may be
    // thrown away.
    EXPECT_TRUE(engine->live().messages().isEmpty());
    // The empty chat is discarded when the user moves on; what the file held is not.
    sessions().startNewChat(std::nullopt);
    EXPECT_NE(engine->live().currentSessionID(), damaged.id);

    // The copy is found by the session's id and the "damaged" marker; the ending after the marker
    // is left open.
    const QStringList aside = QDir(ChatSessionFiles::baseDir())
                                  .entryList({RecordJson::uuidText(damaged.id) + QStringLiteral(".json.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    // Byte for byte the same: the damaged content is moved aside and not tidied up on the way.
    EXPECT_EQ(fileBytes(QDir(ChatSessionFiles::baseDir()).filePath(aside.first())), bytes);
}

TEST_F(ChatSessionControllerTest, ClearedChatKeepsItsSessionUntilTheUserMovesOn)
{
    sessions().ensureChatSession(std::nullopt);
    const QUuid id = *engine->live().currentSessionID();
    engine->chatRows().setMessages({message(ChatMessageRole::user, QStringLiteral("a question"))});
    sessions().persistCurrentSession(std::nullopt);

    sessions().clearChat();
    EXPECT_EQ(engine->live().currentSessionID(), id);
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("Chat cleared"));
    // Clearing empties the screen and leaves the file alone, so the message is still on disk at
    // this point.
    EXPECT_EQ(fileMessages(id).size(), 1);

    // Moving on is what makes the clearing final: the chat counts as empty now, so its file is
    // removed along with it.
    sessions().startNewChat(std::nullopt);
    EXPECT_FALSE(fileExists(ChatSessionFiles::messageFilePath(id)));
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("New chat — press ↩ to send"));
}

TEST_F(ChatSessionControllerTest, SummaryIsWrittenOnlyAfterFilesSearchesOrCommands)
{
    AgentSessionStats stats;
    // Browser actions alone don't justify a summary. The count stays in the stats for the second
    // half, where the files read are what tips the decision.
    stats.browserActions = 3;
    RunPartsSeed(engine->runs()).build().recordStats(stats);
    sessions().appendSessionSummary(true);
    EXPECT_TRUE(engine->live().messages().isEmpty());
    EXPECT_TRUE(engine->live().activities().isEmpty());

    stats.filesRead = 2;
    RunPartsSeed(engine->runs()).build().recordStats(stats);
    sessions().appendSessionSummary(true);
    ASSERT_EQ(engine->live().messages().size(), 1);
    EXPECT_EQ(engine->live().messages().first().role, ChatMessageRole::toolLog);
    // Compared with the line made from the same stats, so the test checks that a summary is
    // written and leaves its wording to the stats.
    EXPECT_EQ(engine->live().messages().first().text, RunPartsSeed(engine->runs()).build().stats().summaryLine());
    ASSERT_FALSE(engine->live().activities().isEmpty());
    EXPECT_EQ(engine->live().activities().first().title, QStringLiteral("Session summary"));
}

} // namespace
