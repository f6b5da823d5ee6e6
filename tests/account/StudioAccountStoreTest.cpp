/*
 * Exercises sign-in, sign-up and the persistence of the session in StudioAccountStore, using two
 * local HTTP servers and a secret store for tests. A request tries the bases from
 * DuziveServerStore in turn; a success leaves email and tenant in the session file and the
 * defaults, and the token in the secret store. A new account store looks for an earlier session in
 * the file, the secret store, the defaults and a legacy item, and moves a token found elsewhere
 * into the secret store. Much of this finishes after the call that started it, so tests wait for
 * the restore, the file writes or the stored token before they compare.
 */
#include "support/CloudServersFixture.h"

#include "platform/SecretCache.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "services/account/DuziveServerStore.h"
#include "services/account/StudioAccountStore.h"
#include "services/foundation/RunningBundle.h"
#include "support/GatedSecretStore.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

using Reply = FakeHttpServer::Reply;

const QString kLogin = QStringLiteral("/api/auth/desktop-login");
const QString kSignUp = QStringLiteral("/api/auth/desktop-signup");

// The helpers read the session from the secret store and the file themselves rather than asking
// the account store, so a value that was never persisted cannot pass.
class StudioAccountStoreTest : public CloudServersFixture {
protected:
    // A store over servers of this test, after its restore finished.
    std::unique_ptr<StudioAccountStore> makeStore()
    {
        // A server store that already exists is reused. Tests that change the bases must reset it
        // first, or the new account store would work with the list loaded earlier.
        if (!servers)
            servers = std::make_unique<DuziveServerStore>();
        auto store = std::make_unique<StudioAccountStore>(*servers);
        // The restore may depend on an answer from the secret store, and qWaitFor keeps events
        // running meanwhile. After ten seconds the test is marked as failed but still gets its
        // store.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !store->isRestoring(); }, 10000));
        return store;
    }

    // An absent item gives an empty optional, which is different from an item that holds an empty
    // string.
    static std::optional<QString> storedToken()
    {
        const SecretKey key = StudioAccountStore::tokenSecret();
        return SecretStore::shared().read(key.service, key.account).value();
    }
    // Tokens reach the secret store some time after the call that saved them, so this polls for up
    // to ten seconds. On failure it prints the token found then.
    static void waitForStoredToken(const std::optional<QString>& expected)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return storedToken() == expected; }, 10000))
            << storedToken().value_or("<none>").toStdString();
    }
    // A file that cannot be opened and one without a JSON object both give an empty object. A test
    // that needs to know whether the file exists has to ask QFile::exists.
    static QJsonObject sessionFile()
    {
        QFile file(StudioAccountStore::sessionFilePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    // A session file of an earlier release, which kept the token too.
    static QJsonObject session(const QString& email, const QString& tenant, const QString& token)
    {
        return {{"email", email}, {"tenant_id", tenant}, {"token", token}};
    }
    // The session file as it is written now: no token in it.
    static QJsonObject fileWithoutToken(const QString& email, const QString& tenant)
    {
        return {{"email", email}, {"tenant_id", tenant}};
    }

    // Passed to the account stores by reference. As a member it outlives those that a test keeps
    // in local variables.
    std::unique_ptr<DuziveServerStore> servers;
};

// The flag has to be the boolean true; the login cases show that the number 1 is not accepted. The
// tenant has to be text, since a number is saved as an empty string.
const QJsonObject kSuccess{{"ok", true}, {"token", "tok-1"}, {"tenant_id", "ten-1"}};

// Login reports the message of the last base that produced one. "Wrong password" from the LAN
// server is thus replaced by the network error of the closed cloud port. A 200 reply with ok false
// or an empty error text produces no message and leaves an earlier one standing: 503 from the LAN
// followed by ok false still ends as "Server error (503)". If no base produced a message, the
// result is unreachableText.
TEST_F(StudioAccountStoreTest, LoginWalksTheBasesUntilASuccess)
{
    const QString network = StudioAccountStore::networkErrorText;
    const QString unreachable = StudioAccountStore::unreachableText;
    const struct {
        const char* name;
        std::optional<Reply> lanReply; // none: the LAN base is a closed port
        std::optional<Reply> cloudReply;
        std::optional<QString> expected; // none: success
        QString token;                   // the session's token afterwards
        QString tenant;
    } cases[] = {
        {"error text, then no connection", reply(400, {{"error", "Wrong password"}}), std::nullopt, network, "", ""},
        {"no connection, then an error text", std::nullopt, reply(500, {{"error", "Try later"}}), "Try later", "", ""},
        {"503 without JSON sets the status text", FakeHttpServer::Reply{503, {}, "<html>down</html>", "text/html"},
         reply(200, {{"ok", false}}), "Server error (503) at " + lan.baseUrl(), "", ""},
        {"ok false everywhere leaves no message", reply(200, {{"ok", false}}), reply(200, {{"ok", false}}), unreachable, "", ""},
        {"empty error text sets no message", reply(200, {{"error", ""}}), reply(200, {}), unreachable, "", ""},
        {"empty error text on a 4xx falls to the status text", reply(404, {{"error", ""}}), reply(200, {}),
         "Server error (404) at " + lan.baseUrl(), "", ""},
        {"a token with status 401 is no success", reply(401, {{"ok", true}, {"token", "t"}}), reply(200, {}),
         "Server error (401) at " + lan.baseUrl(), "", ""},
        {"ok as a number is no success", reply(200, {{"ok", 1}, {"token", "t"}}), reply(200, {}), unreachable, "", ""},
        {"success on the second base", reply(500, {{"error", "x"}}), reply(200, kSuccess), std::nullopt, "tok-1", "ten-1"},
        {"tenant as a number is saved empty", reply(200, {{"ok", true}, {"token", "t2"}, {"tenant_id", 7}}), std::nullopt,
         std::nullopt, "t2", ""},
        {"an empty token is a success that signs nobody in", reply(200, {{"ok", true}, {"token", ""}}), std::nullopt,
         std::nullopt, "", ""},
    };
    // The failing cases have to stand before the first success. A saved session stays on disk
    // between cases, so a later failure would find a restored token and email where it expects
    // none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The servers keep their recorded requests across cases, and an old one would break the
        // check that a success stops the walk.
        lan.clearRequests();
        cloud.clearRequests();
        DuziveServerBases::lanServer.set(c.lanReply ? lan.baseUrl() : closedBase);
        DuziveServerBases::cloud.set(c.cloudReply ? cloud.baseUrl() : closedBase);
        if (c.lanReply)
            lan.setReply("POST", kLogin, *c.lanReply);
        if (c.cloudReply)
            cloud.setReply("POST", kLogin, *c.cloudReply);
        // A stale cloud profile would still be the active one, and apiBases would append its old
        // base as a further address to try.
        DuziveServerStore::serversSetting.remove(); // the stored cloud profile keeps the base it had
        servers.reset();
        auto store = makeStore();
        // Created after makeStore has waited for the restore, so a token that was restored is not
        // counted and the login accounts for the one signal expected.
        QSignalSpy tokenChanged(store.get(), &StudioAccountStore::userTokenChanged);

        EXPECT_EQ(QCoro::waitFor(store->login("me@example.com", "secret-pw")), c.expected);
        EXPECT_EQ(store->userToken(), c.token);
        EXPECT_EQ(store->tenantId(), c.tenant);
        EXPECT_EQ(store->email(), c.expected ? QString() : QString("me@example.com"));
        // Limited to cases where the LAN server itself gave the success. When the LAN answers 500
        // and the cloud succeeds, the cloud must have been asked.
        if (c.lanReply && !c.expected && c.lanReply->status == 200) {
            EXPECT_TRUE(cloud.requests().isEmpty()) << "a success stops the walk";
        }
        if (!c.token.isEmpty()) {
            EXPECT_EQ(tokenChanged.size(), 1);
        }
    }
}

TEST_F(StudioAccountStoreTest, TheServerSeesThePostedCredentialsAndOneHeader)
{
    lan.setReply("POST", kLogin, reply(200, kSuccess));
    lan.setReply("POST", kSignUp, reply(200, kSuccess));
    auto store = makeStore();
    EXPECT_EQ(QCoro::waitFor(store->login(" me@example.com", " pass word ")), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(store->signUp("new@example.com", "p\"w", "")), std::nullopt);

    const auto logins = lan.requests("POST", kLogin);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].header("Content-Type"), "application/json");
    // Outer and inner spaces are sent exactly as typed; neither the email nor the password is
    // trimmed.
    EXPECT_EQ(bodyOf(logins[0]), QJsonObject({{"email", " me@example.com"}, {"password", " pass word "}}));
    EXPECT_TRUE(logins[0].header("Authorization").isEmpty());
    // Compact JSON contains no line feed, while the indented form of QJsonDocument does, so this
    // fixes the form of the body.
    EXPECT_FALSE(logins[0].body.contains('\n'));

    const auto signUps = lan.requests("POST", kSignUp);
    ASSERT_EQ(signUps.size(), 1);
    // The quote in the password has to survive JSON escaping, and an empty name is sent as an
    // empty string rather than left out.
    EXPECT_EQ(bodyOf(signUps[0]), QJsonObject({{"email", "new@example.com"}, {"password", "p\"w"}, {"name", ""}}));
    EXPECT_FALSE(bodyOf(signUps[0]).contains("machine_id"));
    EXPECT_EQ(store->email(), "new@example.com");
}

// Sign-up follows other rules than login. The first reply with an error field ends the walk even
// if its text is empty, and the result is then an empty string, not nullopt; a caller must
// therefore test whether there is a value, not whether the text is empty. A bad status without an
// error field leaves no message: 502 with an empty object ends in unreachableText, where login
// would report the status.
TEST_F(StudioAccountStoreTest, SignUpStopsAtTheFirstErrorText)
{
    const struct {
        const char* name;
        std::optional<Reply> lanReply;
        Reply cloudReply;
        std::optional<QString> expected;
        bool cloudAsked;
    } cases[] = {
        {"error text stops the walk", reply(409, {{"error", "Email taken"}}), reply(200, kSuccess), "Email taken", false},
        {"even an empty one", reply(200, {{"error", ""}}), reply(200, kSuccess), "", false},
        {"status without error goes on", reply(500, {}), reply(200, kSuccess), std::nullopt, true},
        {"no connection goes on silently", std::nullopt, reply(502, {}), StudioAccountStore::unreachableText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lan.clearRequests();
        cloud.clearRequests();
        DuziveServerBases::lanServer.set(c.lanReply ? lan.baseUrl() : closedBase);
        if (c.lanReply)
            lan.setReply("POST", kSignUp, *c.lanReply);
        cloud.setReply("POST", kSignUp, c.cloudReply);
        DuziveServerStore::serversSetting.remove(); // the stored cloud profile keeps the base it had
        servers.reset();
        auto store = makeStore();
        EXPECT_EQ(QCoro::waitFor(store->signUp("a@b.c", "password", "Ann")), c.expected);
        EXPECT_EQ(!cloud.requests().isEmpty(), c.cloudAsked);
    }
}

TEST_F(StudioAccountStoreTest, SaveWritesAPrivateFileAndKeepsTheTokenOutOfTheDefaults)
{
    auto store = makeStore();
    store->save("me@example.com", "ten", "tok-secret");
    // save returns before the file is necessarily on disk, so path mode and content can only be
    // compared after this wait.
    store->waitForFileWrites();
    const QString path = StudioAccountStore::sessionFilePath();
    EXPECT_EQ(path, testHome.home() + "/DUZIVE/Data/account/session.json");
    // 0600 is octal for read and write by the owner and no access for anyone else.
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_EQ(sessionFile(), fileWithoutToken("me@example.com", "ten"));

    waitForStoredToken(QString("tok-secret"));
    EXPECT_EQ(StudioAccountStore::emailSetting.stored(), QString("me@example.com"));
    EXPECT_EQ(StudioAccountStore::tenantIdSetting.stored(), QString("ten"));
    // The check below searches the file on disk. Unless pending values are written first, a
    // missing token would prove nothing.
    ASSERT_TRUE(UserDefaults::standard().flush());
    QFile defaults(testHome.defaultsFile());
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    EXPECT_FALSE(defaults.readAll().contains("tok-secret"));
}

TEST_F(StudioAccountStoreTest, TheSessionFileFollowsAUsableInstall)
{
    const QString root = testHome.path("Install");
    QDir().mkpath(root + "/DUZIVE.app");
    QDir().mkpath(root + "/Projects");
    ASSERT_TRUE(DuziveInstallLayout::save({root, root + "/DUZIVE.app", root + "/Projects", root + "/Data", "1", 0}));
    // The path is worked out on each call, not remembered: removing the app folder alone changes
    // the answer below, although the saved layout and the projects folder are still there.
    EXPECT_EQ(StudioAccountStore::sessionFilePath(), root + "/Data/account/session.json");

    // Moved away: the session stays in the home folder's data folder instead.
    QDir(root + "/DUZIVE.app").removeRecursively();
    EXPECT_EQ(StudioAccountStore::sessionFilePath(), testHome.home() + "/DUZIVE/Data/account/session.json");
}

TEST_F(StudioAccountStoreTest, AnOldFilesTokenMovesIntoTheSecretStoreAndLeavesTheFile)
{
    // File, defaults and secret store each hold different values here. A file that carries a token
    // wins over both others, and its email and tenant overwrite those in the defaults.
    ASSERT_TRUE(writeTestFile(StudioAccountStore::sessionFilePath(),
                              QJsonDocument(session("file@x", "t-file", "tok-file")).toJson()));
    StudioAccountStore::emailSetting.set("defaults@x");
    StudioAccountStore::tenantIdSetting.set("t-defaults");
    const SecretKey key = StudioAccountStore::tokenSecret();
    SecretStore::shared().write(key.service, key.account, "tok-keyring");

    // Built directly because makeStore would wait and so hide whether the session was available at
    // once.
    StudioAccountStore store(*(servers = std::make_unique<DuziveServerStore>()));
    EXPECT_FALSE(store.isRestoring()); // read at creation, no waiting for the keyring
    EXPECT_EQ(store.email(), "file@x");
    EXPECT_EQ(store.tenantId(), "t-file");
    EXPECT_EQ(store.userToken(), "tok-file");
    EXPECT_EQ(StudioAccountStore::emailSetting.stored(), QString("file@x"));
    EXPECT_EQ(StudioAccountStore::tenantIdSetting.stored(), QString("t-file"));
    waitForStoredToken(QString("tok-file"));
    // The file is rewritten only once the secret store has the token, so the rewrite may not even
    // be queued yet. Each round therefore waits for queued writes and then compares again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            store.waitForFileWrites();
            return sessionFile() == fileWithoutToken("file@x", "t-file");
        },
        10000))
        << QJsonDocument(sessionFile()).toJson().toStdString();

    // The next start finds the token where it went.
    auto again = makeStore();
    EXPECT_EQ(again->userToken(), "tok-file");
    EXPECT_EQ(again->email(), "file@x");
}

TEST_F(StudioAccountStoreTest, AnOldFileKeepsItsTokenWhileTheSecretStoreRefusesIt)
{
    auto gated = std::make_shared<GatedSecretStore>();
    // Must be in place before the account store exists, since its constructor already starts
    // moving the token.
    gated->refuseWrites(true);
    SecretStore::install(gated);
    const QByteArray old = QJsonDocument(session("file@x", "t-file", "tok-file")).toJson();
    ASSERT_TRUE(writeTestFile(StudioAccountStore::sessionFilePath(), old));
    {
        // Connected before the account store is created, so that an early failure is not missed.
        QSignalSpy failed(&SecretCache::shared(), &SecretCache::writeFailed);
        StudioAccountStore store(*(servers = std::make_unique<DuziveServerStore>()));
        EXPECT_EQ(store.userToken(), "tok-file");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 10000));
        // Gives a reaction to the failure the chance to run, and the next line lets any write it
        // queued finish. Otherwise the file could be read before an unwanted rewrite reached it.
        QCoreApplication::processEvents();
        store.waitForFileWrites();
    }
    QFile file(StudioAccountStore::sessionFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old) << "nothing is lost";
}

TEST_F(StudioAccountStoreTest, RestoreFromTheKeyringRewritesAFileWithoutToken)
{
    // An empty token makes the whole file count as no session. Its email and its tenant "t" are
    // ignored: the email comes from the defaults, and the tenant ends up empty because the
    // defaults have none. The file is then rewritten with these restored values.
    ASSERT_TRUE(writeTestFile(StudioAccountStore::sessionFilePath(), QJsonDocument(session("file@x", "t", "")).toJson()));
    StudioAccountStore::emailSetting.set("defaults@x");
    const SecretKey key = StudioAccountStore::tokenSecret();
    SecretStore::shared().write(key.service, key.account, "tok-keyring");

    auto store = makeStore();
    EXPECT_EQ(store->email(), "defaults@x");
    EXPECT_EQ(store->tenantId(), "");
    EXPECT_EQ(store->userToken(), "tok-keyring");
    store->waitForFileWrites();
    EXPECT_EQ(sessionFile(), fileWithoutToken("defaults@x", ""));
    EXPECT_EQ(fileMode(StudioAccountStore::sessionFilePath()), 0600);
}

TEST_F(StudioAccountStoreTest, ATokenLeftInTheDefaultsMovesIntoTheSecretStore)
{
    StudioAccountStore::defaultsTokenSetting.set("tok-old");
    StudioAccountStore::emailSetting.set("old@x");
    auto store = makeStore();
    EXPECT_EQ(store->userToken(), "tok-old");
    EXPECT_EQ(store->email(), "old@x");
    waitForStoredToken(QString("tok-old"));
    // Polled because the old copy may be removed later than the end of the restore that makeStore
    // waits for.
    EXPECT_TRUE(QTest::qWaitFor([] { return !StudioAccountStore::defaultsTokenSetting.isSet(); }, 10000));
}

TEST_F(StudioAccountStoreTest, TheLegacyItemIsMovedOnceAndDeleted)
{
    const SecretKey legacy = StudioAccountStore::legacySecret();
    // The legacy item packs the session into one JSON text. It has no tenant here, so the restored
    // tenant is empty.
    SecretStore::shared().write(legacy.service, legacy.account, R"({"token":"tok-legacy","email":"old@x"})");
    {
        auto store = makeStore();
        EXPECT_EQ(store->userToken(), "tok-legacy");
        EXPECT_EQ(store->email(), "old@x");
        EXPECT_EQ(store->tenantId(), "");
        store->waitForFileWrites();
        EXPECT_EQ(sessionFile(), fileWithoutToken("old@x", ""));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !SecretStore::shared().read(legacy.service, legacy.account).value(); }, 10000));
        waitForStoredToken(QString("tok-legacy"));
    }
    // By now the legacy item is deleted and the session file holds no token, so this start depends
    // on the token saved under tokenSecret.
    auto again = makeStore();
    EXPECT_EQ(again->userToken(), "tok-legacy");
}

TEST_F(StudioAccountStoreTest, AnUnusableLegacyItemStaysAndNobodyIsSignedIn)
{
    const SecretKey legacy = StudioAccountStore::legacySecret();
    // An item is taken whole or not at all. The second text has a usable token, but its email is a
    // number, so the token is not used either.
    for (const QString& data : {QString(R"({"token":""})"), QString(R"({"token":"t","email":5})"), QString("not json")}) {
        const TestHome fresh; // a secret store the cache has not seen yet
        SecretStore::shared().write(legacy.service, legacy.account, data);
        auto store = makeStore();
        EXPECT_EQ(store->userToken(), "");
        EXPECT_EQ(SecretStore::shared().read(legacy.service, legacy.account).value(), data);
        EXPECT_FALSE(QFile::exists(StudioAccountStore::sessionFilePath()));
    }
}

TEST_F(StudioAccountStoreTest, ASignInDuringTheRestoreIsNotUndoneByIt)
{
    const SecretKey key = StudioAccountStore::tokenSecret();
    SecretStore::shared().write(key.service, key.account, "tok-old");
    servers = std::make_unique<DuziveServerStore>();
    StudioAccountStore store(*servers);
    // No events are processed between construction and this call, so the answer with "tok-old" can
    // still arrive afterwards. It must replace the new token neither in memory nor in the secret
    // store.
    store.save("new@x", "t", "tok-new");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isRestoring(); }, 10000));
    EXPECT_EQ(store.userToken(), "tok-new");
    waitForStoredToken(QString("tok-new"));
}

} // namespace
