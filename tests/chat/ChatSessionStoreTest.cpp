#include "ChatSessionStoreFixture.h"

#include "services/chat/ChatIndexRecovery.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "support/EventLoopWait.h"
#include "support/TestChatMessage.h"

#include <QCoreApplication>
#include <QMetaProperty>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace {

using Store = ChatSessionStore;

using ChatSessionStoreTest = ChatSessionStoreFixture;

TEST_F(ChatSessionStoreTest, SaveMessagesWritesTheFileRefreshesTheRecordAndMarksItActive)
{
    const QString project = makeProject(QStringLiteral("Weather"));
    const ChatSessionRecord created = addSession(project, 0);
    clock().advance(std::chrono::seconds(30));

    store().saveMessages({userMessage(QStringLiteral("hi"))}, created.id, std::nullopt,
                         QStringLiteral("hi there"));

    ASSERT_EQ(store().index().size(), 1);
    const ChatSessionRecord saved = store().index().first();
    EXPECT_EQ(saved.updatedAt, clock().now());
    EXPECT_EQ(saved.createdAt, created.createdAt);
    EXPECT_EQ(saved.title, QStringLiteral("hi there"));
    EXPECT_EQ(saved.projectPath, project);
    EXPECT_EQ(ChatSessionFiles::readMessages(created.id)->size(), 1);
    EXPECT_EQ(ChatSessionFiles::readIndex().records, store().index());
    EXPECT_EQ(Store::lastActiveSessionSetting.stored(), uuidText(created.id));
    // No project passed: the remembered project becomes the record's own.
    EXPECT_EQ(Store::lastActiveProjectSetting.stored(), project);
}

TEST_F(ChatSessionStoreTest, ASaveThatChangesNothingLeavesTheDateAndTheActiveChatAlone)
{
    const QString project = makeProject(QStringLiteral("Weather"));
    const ChatSessionRecord open = addSession(project, 0);
    const QList<StoredChatMessage> messages{userMessage(QStringLiteral("hi"))};
    store().saveMessages(messages, open.id, project, QStringLiteral("hi"));
    const QDateTime saved = store().index().first().updatedAt;

    // Another device makes another chat the active one; then the program quits with
    // this chat open, unchanged, and saves it.
    const ChatSessionRecord other = addSession(project, 0);
    store().markActive(other.id, project);
    clock().advance(std::chrono::seconds(30));
    store().saveMessages(messages, open.id, project, QStringLiteral("hi"));
    EXPECT_EQ(Store::lastActiveSessionSetting.stored(), uuidText(other.id));
    const auto list = store().index();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.id == open.id; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->updatedAt, saved);

    // A save with something new is the user's work in this chat: it is the active one.
    store().saveMessages({messages.first(), userMessage(QStringLiteral("and again"))}, open.id, project,
                         QStringLiteral("hi"));
    EXPECT_EQ(Store::lastActiveSessionSetting.stored(), uuidText(open.id));
}

// A refresh read on the pool takes what another writer put in the file, but never
// undoes a change made here while it read.
TEST_F(ChatSessionStoreTest, RefreshReadsTheFileButKeepsAChangeMadeMeanwhile)
{
    const ChatSessionRecord first = addSession(QString(), 10);
    ChatSessionStore other;
    const ChatSessionRecord second = other.addEmptySession(std::nullopt, QStringLiteral("from another window"));
    ASSERT_EQ(store().index().size(), 1);

    bool done = false;
    // Named: the coroutine reads its captures after the first suspension, so the closure
    // must outlive it.
    const auto refresh = [&]() -> QCoro::Task<> {
        co_await store().refreshIndex();
        done = true;
    };
    (void)refresh();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    ASSERT_EQ(store().index().size(), 2);
    EXPECT_EQ(store().index().first().id, second.id);

    // Deleted here while the refresh reads the file that still lists it: it stays gone.
    done = false;
    (void)refresh();
    store().deleteSession(first.id);
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    ASSERT_EQ(store().index().size(), 1);
    EXPECT_EQ(store().index().first().id, second.id);
}

TEST_F(ChatSessionStoreTest, SaveMessagesArgumentsDecideWhatChangesInTheRecord)
{
    const QString project = makeProject(QStringLiteral("Weather"));
    struct Case {
        const char* name;
        std::optional<QString> projectPath;
        std::optional<QString> title;
        QString expectedProject;
        QString expectedTitle;
    };
    const QList<Case> cases{
        {"nothing given changes only the time", std::nullopt, std::nullopt, project, "New chat"},
        {"empty project moves the chat Home", QString(), std::nullopt, QString(), "New chat"},
        {"empty title leaves the title", std::nullopt, QString(), project, "New chat"},
        {"title given", std::nullopt, QStringLiteral("Fix it"), project, "Fix it"},
        {"project written with a tilde", QStringLiteral("~/DUZIVE/Projects/Weather"), std::nullopt, project,
         "New chat"},
    };
    for (const Case& c : cases) {
        const ChatSessionRecord created = addSession(project, 0);
        store().saveMessages({}, created.id, c.projectPath, c.title);
        const auto list = store().index();
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.id == created.id; });
        ASSERT_NE(it, list.end());
        EXPECT_EQ(it->projectPath, c.expectedProject) << c.name;
        EXPECT_EQ(it->title, c.expectedTitle) << c.name;
    }
}

TEST_F(ChatSessionStoreTest, SaveMessagesForAnUnknownSessionWritesItsFileButListsItNowhere)
{
    const ChatSessionRecord known = addSession(QString(), 0);
    const QUuid stranger = QUuid::createUuid();
    int changes = 0;
    QObject::connect(&store(), &ChatSessionStore::indexChanged, [&] { ++changes; });

    store().saveMessages({userMessage(QStringLiteral("x"))}, stranger, QStringLiteral("/nowhere"), std::nullopt);

    EXPECT_EQ(changes, 0);
    EXPECT_EQ(store().index(), QList<ChatSessionRecord>{known});
    EXPECT_EQ(ChatSessionFiles::readIndex().records, QList<ChatSessionRecord>{known});
    EXPECT_TRUE(ChatSessionFiles::hasMessages(stranger));
    EXPECT_EQ(store().lastActiveSessionID(), stranger);
    EXPECT_TRUE(store().sessions(std::nullopt) == QList<ChatSessionRecord>{known});
}

TEST_F(ChatSessionStoreTest, MarkActiveRemembersOnlyUsableProjects)
{
    const QString usable = makeProject(QStringLiteral("Weather"));
    const QString commandWord = makeProject(QStringLiteral("run"));
    const QString outside = testHome.path(QStringLiteral("elsewhere/Plain"));
    QDir().mkpath(outside);
    const QUuid id = QUuid::createUuid();

    store().markActive(id, usable);
    EXPECT_EQ(Store::lastActiveProjectSetting.stored(), usable);
    for (const QString& unusable : {QString(), commandWord, outside}) {
        const QUuid other = QUuid::createUuid();
        store().markActive(other, unusable);
        EXPECT_EQ(Store::lastActiveSessionSetting.stored(), uuidText(other));
        EXPECT_EQ(Store::lastActiveProjectSetting.stored(), usable) << unusable.toStdString();
    }
    // No project and no record: only the session is remembered.
    store().markActive(id, std::nullopt);
    EXPECT_EQ(store().lastActiveSessionID(), id);
    EXPECT_EQ(store().lastActiveProjectPath(), usable);
}

TEST_F(ChatSessionStoreTest, RememberedValuesThatDoNotResolveReadAsAbsent)
{
    Store::lastActiveSessionSetting.set(QStringLiteral("not-a-uuid"));
    Store::lastActiveProjectSetting.set(makeProject(QStringLiteral("launch")));
    EXPECT_EQ(store().lastActiveSessionID(), std::nullopt);
    EXPECT_EQ(store().lastActiveProjectPath(), std::nullopt);

    const QUuid id = QUuid::createUuid();
    Store::lastActiveSessionSetting.set(id.toString(QUuid::WithoutBraces));
    Store::lastActiveProjectSetting.set(QStringLiteral("~/DUZIVE/Projects/Weather"));
    EXPECT_EQ(store().lastActiveSessionID(), id);
    EXPECT_EQ(store().lastActiveProjectPath(), DuziveInstallLayout::projectsRoot() + QStringLiteral("/Weather"));
}

TEST_F(ChatSessionStoreTest, DeleteSessionForgetsTheActiveSessionOnlyWhenItWasTheActiveOne)
{
    const QString project = makeProject(QStringLiteral("Weather"));
    const ChatSessionRecord active = addSession(project, 10, "[{}]");
    const ChatSessionRecord other = addSession(project, 5, "[{}]");
    store().markActive(active.id, project);

    store().deleteSession(other.id);
    Store::flush();
    EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::messageFilePath(other.id)));
    EXPECT_EQ(store().index(), QList<ChatSessionRecord>{active});
    EXPECT_EQ(ChatSessionFiles::readIndex().records, QList<ChatSessionRecord>{active});
    EXPECT_TRUE(Store::lastActiveSessionSetting.stored());
    EXPECT_TRUE(Store::lastActiveProjectSetting.stored());

    store().deleteSession(active.id);
    EXPECT_TRUE(store().index().isEmpty());
    EXPECT_FALSE(Store::lastActiveSessionSetting.stored());
    EXPECT_FALSE(Store::lastActiveProjectSetting.stored());
}

TEST_F(ChatSessionStoreTest, ClearAllSessionsRemovesIndexedFilesOnly)
{
    const ChatSessionRecord a = addSession(QString(), 1, "[{}]");
    const ChatSessionRecord b = addSession(QString(), 2);
    const QUuid orphan = QUuid::createUuid();
    writeAll(ChatSessionFiles::messageFilePath(orphan), "[]");
    store().markActive(a.id, std::nullopt);

    store().clearAllSessions();

    EXPECT_TRUE(store().index().isEmpty());
    EXPECT_EQ(readAll(ChatSessionFiles::indexPath()), QByteArray("[]"));
    EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::messageFilePath(a.id)));
    EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::messageFilePath(b.id)));
    EXPECT_TRUE(QFileInfo::exists(ChatSessionFiles::messageFilePath(orphan)));
    EXPECT_FALSE(Store::lastActiveSessionSetting.stored());

    store().clearAllSessions(); // on an empty index
    EXPECT_EQ(readAll(ChatSessionFiles::indexPath()), QByteArray("[]"));
}

TEST_F(ChatSessionStoreTest, SessionsOfAProjectAreNewestFirstAndStable)
{
    const QString project = makeProject(QStringLiteral("Weather"));
    const ChatSessionRecord old = addSession(project, 1);
    const ChatSessionRecord tieFirst = addSession(project, 5);
    const ChatSessionRecord tieSecond = addSession(project, 5);
    const ChatSessionRecord home = addSession(QString(), 9);

    const QList<ChatSessionRecord> expected{tieFirst, tieSecond, old};
    EXPECT_EQ(store().sessions(project), expected);
    EXPECT_EQ(store().sessions(QStringLiteral("~/DUZIVE/Projects/Weather")), expected);
    EXPECT_EQ(store().sessions(QStringLiteral("~/DUZIVE/Projects/../Projects/Weather/")), expected);
    EXPECT_EQ(store().sessions(std::nullopt), QList<ChatSessionRecord>{home});
    EXPECT_EQ(store().sessions(QString()), QList<ChatSessionRecord>{home});
}

TEST_F(ChatSessionStoreTest, NormalizedProjectKeys)
{
    const QString inside = makeProject(QStringLiteral("Weather"), false);
    const QString studioSource = testHome.path(QStringLiteral("elsewhere/Studio"));
    QDir().mkpath(studioSource);
    writeAll(studioSource + QStringLiteral("/project.yml"), "name: Studio\n");
    const QString plainOutside = testHome.path(QStringLiteral("elsewhere/Plain"));
    QDir().mkpath(plainOutside);

    EXPECT_EQ(Store::normalizedProject(std::nullopt), QString());
    EXPECT_EQ(Store::normalizedProject(QString()), QString());
    EXPECT_EQ(Store::normalizedProject(inside), inside);
    EXPECT_EQ(Store::normalizedProject(QStringLiteral("~/DUZIVE/Projects/Weather")), inside);
    // A source tree keeps its key even outside the writable roots; other outside
    // folders have none.
    EXPECT_EQ(Store::normalizedProject(studioSource), studioSource);
    EXPECT_EQ(Store::normalizedProject(plainOutside), QString());
    // The folder of all projects is none of them: a chat filed there is a Home chat.
    EXPECT_EQ(Store::normalizedProject(DuziveInstallLayout::projectsRoot()), QString());
    EXPECT_EQ(Store::normalizedProject(DuziveInstallLayout::projectsRoot() + QStringLiteral("/")), QString());
    // Applying it twice changes nothing.
    EXPECT_EQ(Store::normalizedProject(Store::normalizedProject(inside)), inside);
}

TEST_F(ChatSessionStoreTest, ErroneousRestoreProjects)
{
    const QString projects = DuziveInstallLayout::projectsRoot();
    struct Case {
        QString path;
        bool erroneous;
    };
    const QList<Case> cases{
        {QString(), true},
        {QStringLiteral("  \n"), true},
        {projects + QStringLiteral("/run"), true},
        {projects + QStringLiteral("/Run It!"), true},
        {projects + QStringLiteral("/runner12"), true},
        {projects + QStringLiteral("/launchpad2"), true},
        {projects + QStringLiteral("/_settings_test_42"), true},
        {testHome.path(QStringLiteral("elsewhere/Plain")), true}, // outside the workspace
        {projects + QStringLiteral("/launchpad22"), false},
        {projects + QStringLiteral("/Weather"), false},
        {QStringLiteral("  ") + projects + QStringLiteral("/Weather\n"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Store::isErroneousRestoreProject(c.path), c.erroneous) << c.path.toStdString();
}

TEST_F(ChatSessionStoreTest, PruneMovesChatsOfMissingProjectsHome)
{
    const QString kept = makeProject(QStringLiteral("Kept"));
    const QString gone = makeProject(QStringLiteral("Gone"));
    const ChatSessionRecord keptChat = addSession(kept, 1);
    const ChatSessionRecord goneA = addSession(gone, 2);
    const ChatSessionRecord goneB = addSession(gone, 3);
    const ChatSessionRecord home = addSession(QString(), 4);
    QDir(gone).removeRecursively();

    EXPECT_EQ(store().pruneMissingProjectPaths(), 2);
    const auto index = store().index();
    ASSERT_EQ(index.size(), 4);
    EXPECT_EQ(index.at(0).projectPath, kept);
    EXPECT_EQ(index.at(1).projectPath, QString());
    EXPECT_EQ(index.at(2).projectPath, QString());
    EXPECT_EQ(index.at(3), home);
    EXPECT_EQ(ChatSessionFiles::readIndex().records, index);

    // Nothing left to change: nothing is written.
    Store::flush();
    QFile::remove(ChatSessionFiles::indexPath());
    EXPECT_EQ(store().pruneMissingProjectPaths(), 0);
    Store::flush();
    EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::indexPath()));
    Q_UNUSED(keptChat);
    Q_UNUSED(goneA);
    Q_UNUSED(goneB);
}

TEST_F(ChatSessionStoreTest, PruneRewritesStaleKeysAndCountsARecordTwiceWhenItIsAlsoCleared)
{
    const QString project = makeProject(QStringLiteral("Weather"));
    QList<ChatSessionRecord> index{
        {QUuid::createUuid(), project + QStringLiteral("/"), QStringLiteral("a"), at(0), at(0)},
        {QUuid::createUuid(), DuziveInstallLayout::projectsRoot() + QStringLiteral("/Missing/../Gone"),
         QStringLiteral("b"), at(0), at(0)},
    };
    store().setIndex(index);

    // The first is rewritten to its key (1); the second is rewritten (1) and cleared (1).
    EXPECT_EQ(store().pruneMissingProjectPaths(), 3);
    EXPECT_EQ(store().index().at(0).projectPath, project);
    EXPECT_EQ(store().index().at(1).projectPath, QString());
}

TEST_F(ChatSessionStoreTest, PruneOutsideWorkspaceOnlyTouchesOutsideProjects)
{
    const QString inside = makeProject(QStringLiteral("Weather"));
    const QString outside = testHome.path(QStringLiteral("elsewhere/Plain"));
    store().setIndex({
        {QUuid::createUuid(), inside, QStringLiteral("a"), at(0), at(0)},
        {QUuid::createUuid(), outside, QStringLiteral("b"), at(0), at(0)},
        {QUuid::createUuid(), QString(), QStringLiteral("c"), at(0), at(0)},
    });
    EXPECT_EQ(store().pruneOutsideWorkspaceProjectPaths(), 1);
    EXPECT_EQ(store().index().at(0).projectPath, inside);
    EXPECT_EQ(store().index().at(1).projectPath, QString());
    EXPECT_EQ(ChatSessionFiles::readIndex().records, store().index());
    EXPECT_EQ(store().pruneOutsideWorkspaceProjectPaths(), 0);
}

TEST_F(ChatSessionStoreTest, DamagedIndexIsKeptAsideAndRebuiltWithoutLosingASession)
{
    const QString project = makeProject(QStringLiteral("Weather"));
    const ChatSessionRecord intact = addSession(project, 10, "[]");
    const ChatSessionRecord incomplete = addSession(project, 20);
    ChatSessionFiles::writeMessages(incomplete.id, {userMessage(QStringLiteral("make the icon blue"))});
    const QUuid unlisted = QUuid::createUuid();
    ChatSessionFiles::writeMessages(unlisted, {userMessage(QStringLiteral("/home/me/Projects/App"))});
    const QUuid unreadable = QUuid::createUuid();
    writeAll(ChatSessionFiles::messageFilePath(unreadable), "[{\"id\":");
    const QByteArray unreadableBytes = readAll(ChatSessionFiles::messageFilePath(unreadable));

    // The second record loses its required "updatedAt".
    QJsonArray array = QJsonDocument::fromJson(readAll(ChatSessionFiles::indexPath())).array();
    QJsonObject broken = array.at(1).toObject();
    broken.remove(QStringLiteral("updatedAt"));
    array.replace(1, broken);
    const QByteArray damaged = QJsonDocument(array).toJson(QJsonDocument::Compact);
    writeAll(ChatSessionFiles::indexPath(), damaged);

    reopenStore();
    const QList<ChatSessionRecord> index = store().index();

    ASSERT_EQ(index.size(), 3);
    EXPECT_EQ(index.at(0), intact);
    QSet<QUuid> ids;
    for (const ChatSessionRecord& r : index)
        ids.insert(r.id);
    EXPECT_EQ(ids, (QSet<QUuid>{intact.id, incomplete.id, unlisted}));
    const auto rebuilt = std::find_if(index.begin(), index.end(), [&](const auto& r) { return r.id == incomplete.id; });
    EXPECT_EQ(rebuilt->projectPath, QString());
    EXPECT_EQ(rebuilt->title, QStringLiteral("make the icon blue"));
    const auto found = std::find_if(index.begin(), index.end(), [&](const auto& r) { return r.id == unlisted; });
    EXPECT_EQ(found->title, QStringLiteral("App"));

    // The damaged file is kept aside unchanged and the new index is whole.
    const QStringList aside = QDir(ChatSessionFiles::baseDir())
                                  .entryList({QStringLiteral("index.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(ChatSessionFiles::baseDir() + QLatin1Char('/') + aside.first()), damaged);
    EXPECT_EQ(ChatSessionFiles::readIndex().records, index);

    // The file that does not read stays on disk and is reported.
    EXPECT_EQ(readAll(ChatSessionFiles::messageFilePath(unreadable)), unreadableBytes);
    EXPECT_TRUE(StudioLog::recentText(50).contains(unreadable.toString(QUuid::WithoutBraces).toUpper()));

    // A later save keeps every session.
    store().saveMessages({}, intact.id);
    reopenStore();
    EXPECT_EQ(store().index().size(), 3);
}

// Not JSON at all, or the empty file an interrupted first save could leave.
TEST_F(ChatSessionStoreTest, IndexThatIsNotJsonAtAllIsRebuiltFromTheSessionFiles)
{
    for (const QByteArray& damaged : {QByteArray("{{garbage"), QByteArray()}) {
        QDir(ChatSessionFiles::baseDir()).removeRecursively();
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        ChatSessionFiles::writeMessages(a, {userMessage(QStringLiteral("first"))});
        ChatSessionFiles::writeMessages(b, {});
        writeAll(ChatSessionFiles::indexPath(), damaged);

        reopenStore();
        const QList<ChatSessionRecord> index = store().index();
        ASSERT_EQ(index.size(), 2) << damaged.toStdString();
        for (const ChatSessionRecord& r : index) {
            EXPECT_TRUE(r.id == a || r.id == b);
            EXPECT_EQ(r.projectPath, QString());
            EXPECT_EQ(r.title, r.id == a ? QStringLiteral("first") : QStringLiteral("New chat"));
            EXPECT_LE(r.createdAt, r.updatedAt);
        }
        EXPECT_EQ(ChatSessionFiles::readIndex().records, index) << "the rebuilt index is saved";
        const QStringList aside = QDir(ChatSessionFiles::baseDir())
                                      .entryList({QStringLiteral("index.json.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(ChatSessionFiles::baseDir() + QLatin1Char('/') + aside.first()), damaged);
    }
}

// A rebuild cut short after the copy was kept leaves the damaged index in place, and
// one cut short by an older build left none: either way every chat is listed again.
TEST_F(ChatSessionStoreTest, RebuildCutShortStillListsEverySessionOnTheNextLoad)
{
    const ChatSessionRecord first = addSession(QString(), 10);
    const ChatSessionRecord second = addSession(QString(), 20);
    ChatSessionFiles::writeMessages(second.id, {userMessage(QStringLiteral("deploy it"))});
    const QSet<QUuid> both{first.id, second.id};
    const auto listed = [&] {
        reopenStore();
        QSet<QUuid> ids;
        for (const ChatSessionRecord& r : store().index())
            ids.insert(r.id);
        return ids;
    };

    writeAll(ChatSessionFiles::indexPath(), "[{\"id\":");
    ASSERT_TRUE(ChatIndexRecovery::keepCopy()); // the first step, then the process dies
    EXPECT_EQ(listed(), both);
    EXPECT_TRUE(ChatSessionFiles::readIndex().state == ChatSessionFiles::IndexRead::State::Loaded);

    Store::flush();
    QFile::remove(ChatSessionFiles::indexPath());
    EXPECT_EQ(listed(), both);
    EXPECT_EQ(ChatSessionFiles::readIndex().records.size(), 2);
    // Saving afterwards keeps both.
    store().saveMessages({}, first.id);
    EXPECT_EQ(listed(), both);
}

TEST_F(ChatSessionStoreTest, AMissingIndexWithoutMessageFilesLoadsEmptyAndWritesNothing)
{
    EXPECT_TRUE(store().index().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::indexPath()));
}

TEST_F(ChatSessionStoreTest, ATitleReachesTheIndexWithItsSecretsMasked)
{
    const ChatSessionRecord created = addSession(QString(), 0);
    store().saveMessages({}, created.id, std::nullopt, QStringLiteral("use sk-ant-api03-Ab3dEf6hIj9kLm2nOp5q"));
    EXPECT_EQ(store().index().first().title, QStringLiteral("use [SECRET_REDACTED]"));
    EXPECT_FALSE(readAll(ChatSessionFiles::indexPath()).contains("Ab3dEf6h"));

    // The title is cut after masking: a key cut first would leave too little of itself
    // to be recognised.
    ChatMessage first;
    first.role = ChatMessage::Role::user;
    first.text = QStringLiteral("Here is my new key for the app: sk-ant-api03-Ab3dEf6hIj9kLm2nOp5qRs8tUvWx");
    const QString title = ChatSessionCodec::title({first}, QStringLiteral("New chat"));
    store().saveMessages(ChatSessionCodec::store({first}), created.id, std::nullopt, title);
    EXPECT_EQ(store().index().first().title, QStringLiteral("Here is my new key for the app: [SECRET_REDACTED…"));
    EXPECT_FALSE(readAll(ChatSessionFiles::indexPath()).contains("api03"));
    EXPECT_FALSE(readAll(ChatSessionFiles::messageFilePath(created.id)).contains("api03"));
}

TEST_F(ChatSessionStoreTest, IndexChangesAreAnnounced)
{
    int changes = 0;
    QObject::connect(&store(), &ChatSessionStore::indexChanged, [&] { ++changes; });
    const ChatSessionRecord r = addSession(QString(), 0);
    EXPECT_EQ(changes, 1);
    store().saveMessages({}, r.id, std::nullopt, QStringLiteral("t"));
    EXPECT_EQ(changes, 2);
    store().deleteSession(r.id);
    EXPECT_EQ(changes, 3);
}

} // namespace

namespace {

TEST_F(ChatSessionStoreTest, SharedStoreIsOneObjectOnTheMainThreadWithAPublishedIndex)
{
    ChatSessionStore& shared = ChatSessionStore::shared();
    EXPECT_EQ(&shared, &ChatSessionStore::shared());
    EXPECT_EQ(shared.thread(), QCoreApplication::instance()->thread());

    const ChatSessionRecord r = addSession(QString(), 0);
    const QVariant published = store().property("index");
    ASSERT_TRUE(published.isValid());
    EXPECT_EQ(published.value<QList<ChatSessionRecord>>(), QList<ChatSessionRecord>{r});
    const int signalIndex = store().metaObject()->indexOfSignal("indexChanged()");
    EXPECT_EQ(store().metaObject()->property(store().metaObject()->indexOfProperty("index")).notifySignalIndex(),
              signalIndex);
}

} // namespace
