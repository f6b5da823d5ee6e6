/*
 * Exercises how a synced payload is merged into the local chats, first through the pure index
 * functions, then through ChatSessionServerSync::mergePayload against a temporary home. The
 * fixture tests seed the shared ChatSessionStore, the session files or the mission manifests,
 * await one merge, and then read back disk, store, log and the callbacks recorded by the agent
 * link. The sessions_index entry steers the merge: a malformed one keeps messages, missions and
 * the active session from being applied, while resuming jobs and handing on tasks still happen.
 * Because the store and the log are shared, each fixture test reloads the index first.
 */
#include "services/cloud/ChatSessionServerSync.h"
#include "services/cloud/ChatSyncMerge.h"
#include "services/cloud/MissionSyncText.h"

#include "models/RecordJson.h"
#include "platform/DateCodec.h"
#include "platform/WorkPool.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/MissionManifestStore.h"
#include "support/EventLoopWait.h"
#include "support/MissionSamples.h"
#include "support/TestChatMessage.h"
#include "support/TestHome.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Small numbers keep the tests readable: they are seconds on the codec's 2001-based scale, so
// mergeDate(300) is later than mergeDate(200).
QDateTime mergeDate(double referenceSeconds)
{
    return DateCodec::fromReferenceSeconds(referenceSeconds);
}

// Creation is fixed at 100, so two records built here for one id differ in age by their update
// time alone.
ChatSessionRecord mergeRecord(const QUuid& id, const QString& title, double updated, const QString& project = {})
{
    return {id, project, title, mergeDate(100), mergeDate(updated)};
}

// Passing nullopt leaves the key out altogether instead of writing a null, which is how the tests
// reach the date fallbacks. The project path is present but empty, and that counts as a usable
// path.
QJsonObject mergeRemote(const QUuid& id, const QString& title, std::optional<double> updated,
                        std::optional<double> created = 100.0)
{
    QJsonObject object{{"id", RecordJson::uuidText(id)}, {"title", title}, {"projectPath", ""}};
    if (created)
        object.insert("createdAt", *created);
    if (updated)
        object.insert("updatedAt", *updated);
    return object;
}

QStringList mergeTitles(const QList<ChatSessionRecord>& records)
{
    QStringList titles;
    for (const ChatSessionRecord& record : records)
        titles << record.title;
    return titles;
}

// The flush comes before the open because index saves may still be pending. A file that can't be
// opened gives empty bytes, the same result as an empty file.
QByteArray mergeFileBytes(const QString& path)
{
    // The file on disk, once the saves so far have landed.
    ChatSessionStore::flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Matches any part of a message, so callers can pass a fragment and leave out wording they don't
// care about.
bool mergeLogged(const QString& text)
{
    for (const StudioLogEntry& entry : StudioLog::entries()) {
        if (entry.message.contains(text))
            return true;
    }
    return false;
}

TEST(ChatSyncMergeIndexTest, LaterUpdateWinsTiesKeepLocalAndNothingLocalIsDropped)
{
    const QUuid tie = QUuid::createUuid();
    const QUuid newerRemote = QUuid::createUuid();
    const QUuid newerLocal = QUuid::createUuid();
    const QUuid localOnly = QUuid::createUuid();
    const QUuid remoteOnly = QUuid::createUuid();
    const QUuid noUpdated = QUuid::createUuid();
    const QUuid noDates = QUuid::createUuid();
    // A fixed "now" makes the no-date case predictable: the remote entry is taken as updated at
    // 5000 and so beats the local 4000.
    const QDateTime now = mergeDate(5000);

    const QList<ChatSessionRecord> local{
        mergeRecord(tie, "tie local", 300),         mergeRecord(newerRemote, "old local", 200),
        mergeRecord(newerLocal, "new local", 900), mergeRecord(localOnly, "only local", 250),
        mergeRecord(noUpdated, "local 150", 150),  mergeRecord(noDates, "local 4000", 4000),
    };
    const QJsonArray remoteJson{
        mergeRemote(tie, "tie remote", 300.0),
        mergeRemote(newerRemote, "new remote", 800.0),
        mergeRemote(newerLocal, "old remote", 100.0),
        mergeRemote(remoteOnly, "only remote", 400.0),
        // Without "updatedAt" the createdAt counts; without both, now.
        mergeRemote(noUpdated, "remote created 160", std::nullopt, 160.0),
        mergeRemote(noDates, "remote now", std::nullopt, std::nullopt),
        // Skipped: no usable id, title or project path.
        QJsonObject{{"id", "not-a-uuid"}, {"title", "x"}, {"projectPath", ""}},
        QJsonObject{{"id", RecordJson::uuidText(QUuid::createUuid())}, {"projectPath", ""}},
        QJsonObject{{"id", RecordJson::uuidText(QUuid::createUuid())}, {"title", "no path"}},
        QJsonObject{},
    };
    // Ten entries go in and six come out: an entry that is an object but lacks a usable field is
    // dropped by itself, without refusing the list.
    const auto remote = ChatSyncMerge::remoteIndexOf(remoteJson, now);
    ASSERT_TRUE(remote);
    ASSERT_EQ(remote->size(), 6);

    const QList<ChatSessionRecord> merged = ChatSyncMerge::mergedIndex(*remote, local);
    // The order is newest update first: 5000, 900, 800, 400, 300, 250, 160. At 300 both sides tie
    // and the local title stays, while the remote entry without an update time wins with its
    // creation time, 160 against 150.
    EXPECT_EQ(mergeTitles(merged), QStringList({"remote now", "new local", "new remote", "only remote", "tie local",
                                                "only local", "remote created 160"}));
}

TEST(ChatSyncMergeIndexTest, AListWithOneNonObjectIsRefusedWhole)
{
    const QDateTime now = mergeDate(1);
    // The number 7 spoils the list even though the entry before it is valid. This differs from an
    // object with missing fields, which is just skipped.
    EXPECT_FALSE(ChatSyncMerge::remoteIndexOf(QJsonArray{mergeRemote(QUuid::createUuid(), "a", 1.0), 7}, now));
    // A string holding JSON text is not parsed as a list; the value itself has to be an array.
    EXPECT_FALSE(ChatSyncMerge::remoteIndexOf(QJsonValue("[]"), now));
    EXPECT_FALSE(ChatSyncMerge::remoteIndexOf(QJsonValue(QJsonValue::Undefined), now));
    // An empty array is a valid answer, an engaged optional with no records, and must stay
    // distinct from the refusals above.
    EXPECT_EQ(ChatSyncMerge::remoteIndexOf(QJsonArray(), now), QList<ChatSessionRecord>());
}

// Gives each test a home of its own and an agent link whose callbacks only record. SetUp fills the
// link but doesn't bind it, so a test that looks at sent or resumed has to call sync.bind(link)
// before merging.
class ChatSyncMergeTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        // The shared store follows this test's home.
        ChatSessionStore::shared().loadIndex();
        link.engine = &engine;
        // The second argument is ignored; the prompts are kept in the order in which they arrive.
        link.sendRemoteRequest = [this](const QString& prompt, const std::optional<QString>&) { sent << prompt; };
        link.resumeInterruptedJobs = [this] { ++resumed; };
        link.isRunning = [] { return false; };
        link.readState = [] { return ChatSyncAgentState(); };
    }
    void TearDown() override
    {
        // Order matters: stop the sync, let pool work finish, and only then reset the layout, so
        // that no job still running sees the paths change under it.
        sync.stopIfNeeded();
        WorkPool::pool()->waitForDone();
        DuziveInstallLayout::resetForTesting();
    }

    // A local chat, on disk and in the index.
    QUuid localChat(const QString& title, double updated)
    {
        const QUuid id = QUuid::createUuid();
        ChatSessionStore& store = ChatSessionStore::shared();
        // Appends to the index, so several calls in one test add up. The title doubles as the text
        // of the chat's single message.
        store.setIndex(store.index() + QList<ChatSessionRecord>{mergeRecord(id, title, updated)});
        store.saveIndex();
        ChatSessionFiles::writeMessages(id, {testStoredChatMessage("user", title, mergeDate(100))});
        return id;
    }

    void merge(const QJsonObject& payload, bool trusted = true)
    {
        // Spins the event loop until the coroutine ends, so a test can check files and store on
        // the next line. Tasks are handed on later than that and need their own wait.
        QCoro::waitFor(sync.mergePayload(payload, trusted));
    }

    ChatSessionServerSync sync;
    ChatSyncAgentLink link;
    QObject engine;
    QStringList sent;
    int resumed = 0;
};

TEST_F(ChatSyncMergeTest, IndexIsMergedWrittenAndReloadedAndTheActiveSessionMarked)
{
    const QUuid mine = localChat("mine", 300);
    const QUuid theirs = QUuid::createUuid();
    sync.bind(link);
    // The two remote entries cover both outcomes: an unknown session is added, and "renamed" ties
    // with the local chat at 300, so the title "mine" survives.
    merge({{"sessions_index", QJsonArray{mergeRemote(theirs, "from phone", 500.0), mergeRemote(mine, "renamed", 300.0)}},
           {"active_session_id", RecordJson::uuidText(theirs)}});

    const auto onDisk = ChatSessionFiles::readIndex();
    ASSERT_EQ(onDisk.state, ChatSessionFiles::IndexRead::State::Loaded);
    EXPECT_EQ(mergeTitles(onDisk.records), QStringList({"from phone", "mine"}));
    EXPECT_EQ(ChatSessionStore::shared().index(), onDisk.records) << "the store reloaded the merged file";
    EXPECT_EQ(ChatSessionStore::shared().lastActiveSessionID(), theirs);
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(mergeLogged("Studio sync merged 2 sessions from server"));
}

TEST_F(ChatSyncMergeTest, MalformedIndexMergesNothingButStillReloadsResumesAndHandsTasksOn)
{
    const QUuid mine = localChat("mine", 300);
    // Marks a known session first, so the check on lastActiveSessionID can tell that the payload's
    // other id was not taken over.
    ChatSessionStore::shared().markActive(mine);
    const QByteArray indexBefore = mergeFileBytes(ChatSessionFiles::indexPath());
    const QByteArray chatBefore = mergeFileBytes(ChatSessionFiles::messageFilePath(mine));
    sync.bind(link);
    // At 5000 characters this list is larger than the stored chat and would win on size, so an
    // unchanged file shows that the messages were not applied at all.
    const QJsonObject bigger{{"role", "user"}, {"text", QString(5000, 'x')}};
    // The 42 makes the index unusable. Everything else in the payload is well formed and would
    // otherwise be applied, which ties the skipped parts to the index alone.
    merge({{"sessions_index", QJsonArray{mergeRemote(mine, "other", 900.0), 42}},
           {"session_messages", QJsonObject{{RecordJson::uuidText(mine), QJsonArray{bigger}}}},
           {"missions", QJsonObject{{DuziveInstallLayout::projectsRoot() + "/Shop",
                                     MissionSyncText::encode(MissionSamples::manifest({}))}}},
           {"active_session_id", RecordJson::uuidText(QUuid::createUuid())},
           {"pending_remote_tasks", QJsonArray{QJsonObject{{"text", "build it"}}}}});

    EXPECT_EQ(mergeFileBytes(ChatSessionFiles::indexPath()), indexBefore);
    EXPECT_EQ(mergeFileBytes(ChatSessionFiles::messageFilePath(mine)), chatBefore);
    EXPECT_FALSE(QFile::exists(MissionManifestStore::manifestPath(DuziveInstallLayout::projectsRoot() + "/Shop")));
    EXPECT_EQ(ChatSessionStore::shared().lastActiveSessionID(), mine);
    EXPECT_TRUE(mergeLogged("Studio sync merged 0 sessions from server"));
    EXPECT_EQ(resumed, 1);
    // The hand-off arrives through the event loop after the merge has returned, so checking sent
    // straight away would be too early.
    ASSERT_TRUE(processEventsUntil([&] { return !sent.isEmpty(); }));
    EXPECT_EQ(sent, QStringList({"build it"}));
}

TEST_F(ChatSyncMergeTest, SessionFilesKeepTheLargerAndOnlyUuidKeysNameFiles)
{
    // Message lists whose compact JSON is exactly `bytes` long.
    const auto messagesOf = [](qsizetype bytes) {
        const QJsonObject probe{{"attachmentPaths", QJsonArray()}, {"date", 0}, {"id", "00000000-0000-0000-0000-000000000001"},
                                {"role", "user"}, {"text", ""}};
        // Measures the list with an empty text, then pads with one-byte letters. The empty form
        // takes 101 bytes, so messagesOf(300) adds 199 letters. The requested size must not be
        // below that base, and the letter must need no JSON escaping.
        const qsizetype empty = QJsonDocument(QJsonArray{probe}).toJson(QJsonDocument::Compact).size();
        QJsonObject message = probe;
        message.insert("text", QString(bytes - empty, 'm'));
        return QJsonArray{message};
    };
    const QUuid kept = QUuid::createUuid();
    const QUuid replaced = QUuid::createUuid();
    const QUuid fresh = QUuid::createUuid();
    const QUuid garbage = QUuid::createUuid();
    // The fresh id is left out on purpose: it has no local file, so its 300 bytes have nothing to
    // compete with.
    for (const QUuid& id : {kept, replaced, garbage})
        ASSERT_TRUE(ChatSessionFiles::writeArray(ChatSessionFiles::messageFilePath(id), messagesOf(10240)));
    const QByteArray garbageBefore = mergeFileBytes(ChatSessionFiles::messageFilePath(garbage));

    // An empty list is a valid index, so the merge goes on to the message files, unlike with a
    // list that contains a non-object.
    merge({{"sessions_index", QJsonArray()},
           {"session_messages",
            QJsonObject{{RecordJson::uuidText(kept), messagesOf(8000)},
                        {RecordJson::uuidText(replaced), messagesOf(10240)},
                        // The store names files in upper case: a lower-case key lands there too.
                        {fresh.toString(QUuid::WithoutBraces).toLower(), messagesOf(300)},
                        // Larger, but no list of messages: never replaces a chat.
                        {RecordJson::uuidText(garbage), QJsonArray{QString(20000, 'g')}},
                        {"notes", messagesOf(300)},
                        {"../../escape", messagesOf(300)}}}});

    // The remote copy has 8000 bytes against 10240 on disk, so the local file stays.
    EXPECT_EQ(mergeFileBytes(ChatSessionFiles::messageFilePath(kept)).size(), 10240);
    EXPECT_EQ(ChatSessionFiles::readMessages(replaced)->first().text, QString(messagesOf(10240)[0].toObject()["text"].toString()));
    EXPECT_EQ(mergeFileBytes(ChatSessionFiles::messageFilePath(fresh)).size(), 300);
    EXPECT_EQ(mergeFileBytes(ChatSessionFiles::messageFilePath(garbage)), garbageBefore);
    EXPECT_FALSE(QFile::exists(ChatSessionFiles::baseDir() + "/notes.json"));
    // The key would climb out of the chat folder if it were joined to the path as it is. Since it
    // is no UUID, no file name is made from it.
    EXPECT_FALSE(QFile::exists(ChatSessionFiles::baseDir() + "/../../escape.json"));
}

TEST_F(ChatSyncMergeTest, MissionsAreWrittenOnlyInsideTheWritableFoldersAndKeepTheLarger)
{
    const QString shop = DuziveInstallLayout::projectsRoot() + "/Shop";
    const QString fresh = DuziveInstallLayout::projectsRoot() + "/New/Deep";
    const QString outside = QDir::homePath() + "/elsewhere/Project";
    const QString large = DuziveInstallLayout::projectsRoot() + "/Large";
    // Carries a job and a prompt of its own, so a manifest that was really written can be told
    // from an untouched one.
    MissionManifest incoming = MissionSamples::manifest({MissionSamples::job("j1", MissionJobStatus::running)});
    incoming.prompt = QStringLiteral("from the phone");
    MissionManifest big = MissionSamples::manifest({});
    // The 20000-character summary makes the stored manifest larger than the incoming one, so the
    // size rule has to keep it.
    big.blueprintSummary = QString(20000, 'b');
    MissionManifestStore::save(large, big);
    QJsonObject isoDated = incoming.toJson(); // the file's own form: ISO dates

    // The same manifest goes to four folders, so the differing results come from the target alone.
    // The fifth entry changes the date form instead, in a folder that would be allowed.
    merge({{"sessions_index", QJsonArray()},
           {"missions", QJsonObject{{shop, MissionSyncText::encode(incoming)},
                                    {fresh, MissionSyncText::encode(incoming)},
                                    {outside, MissionSyncText::encode(incoming)},
                                    {large, MissionSyncText::encode(incoming)},
                                    {DuziveInstallLayout::projectsRoot() + "/Iso",
                                     QString::fromUtf8(QJsonDocument(isoDated).toJson(QJsonDocument::Compact))}}}});

    const auto written = MissionManifestStore::load(shop);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->prompt, "from the phone");
    EXPECT_EQ(written->createdAt, incoming.createdAt) << "2001-based dates read back";
    EXPECT_TRUE(MissionManifestStore::load(fresh)) << "the folder chain is created";
    EXPECT_FALSE(QFile::exists(MissionManifestStore::manifestPath(outside)));
    EXPECT_TRUE(mergeLogged("Studio sync skipped the mission of " + outside));
    EXPECT_EQ(MissionManifestStore::load(large)->blueprintSummary, big.blueprintSummary);
    // A manifest with ISO dates is not accepted from the payload, so senders have to go through
    // MissionSyncText::encode.
    EXPECT_FALSE(QFile::exists(MissionManifestStore::manifestPath(DuziveInstallLayout::projectsRoot() + "/Iso")));
}

TEST_F(ChatSyncMergeTest, TasksAreHandedOnAfterTheMergeReturnsAndOnlyFromATrustedBase)
{
    sync.bind(link);
    const QJsonObject payload{{"pending_remote_tasks", QJsonArray{QJsonObject{{"text", "[Shop] add a cart"}}}}};
    merge(payload, false);
    // Drains the pool and the event loop first, so a hand-off that was merely late would show up
    // before sent is checked.
    WorkPool::pool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent.isEmpty()) << "a plain-http server nobody chose sends no requests";
    EXPECT_TRUE(mergeLogged("did not run 1 remote task(s)"));

    bool returned = false;
    // The lambda keeps its name because a coroutine reads captures through the closure object,
    // which must outlive every suspension. A temporary could be gone by the time the body resumes.
    auto run = [&]() -> QCoro::Task<void> {
        co_await sync.mergePayload(payload, true);
        returned = true;
        // Runs directly after the await, before control goes back to the event loop, and so pins
        // the order: merge first, tasks afterwards.
        EXPECT_TRUE(sent.isEmpty()) << "handed on only after the merge returned";
    };
    QCoro::waitFor(run());
    EXPECT_TRUE(returned);
    ASSERT_TRUE(processEventsUntil([&] { return !sent.isEmpty(); }));
    // The leading "[Shop] " is stripped before the prompt reaches the agent.
    EXPECT_EQ(sent, QStringList({"add a cart"}));
    // Counts both merges: the untrusted one resumes jobs too, and neither payload carries a
    // sessions_index.
    EXPECT_EQ(resumed, 2) << "interrupted jobs are resumed on every merge";
}

} // namespace
