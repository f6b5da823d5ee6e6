/*
 * Tests the update check without a real install: version comparison, manifest decoding, the
 * outcome posted for each answer, and when checks may run. The first three tests call static
 * functions; the others use a fixture that points the service at a fake server and collects its
 * log notifications in `posted`. Time is a test clock, so the 45-second window and the hours
 * between periodic checks pass by advancing it. The check helper always steps past that window, so
 * tests of the timing itself start checks directly.
 */
#include "support/CloudServersFixture.h"

#include "platform/HttpClient.h"
#include "platform/NotificationHub.h"
#include "services/account/AutoUpdateService.h"
#include "services/account/DuziveServerStore.h"
#include "services/foundation/StudioLog.h"
#include "support/TestClock.h"

#include <QCoroTask>
#include <QTest>

namespace {

// The two manifest addresses in the order they are tried; the second is asked when the first
// fails.
const QString kPrimary = QStringLiteral("/api/updates.json");
const QString kSecondary = QStringLiteral("/admin/updates.json");

QJsonObject entry(const QString& version, qint64 build, const QJsonValue& notes = QJsonValue::Undefined)
{
    QJsonObject mac{{"version", version},
                    {"build_number", build},
                    {"download_url", "http://127.0.0.1:9/DUZIVE.dmg"},
                    {"checksum_sha256", ""},
                    {"force_update", false}};
    // An undefined value leaves the key out, while a JSON null would be inserted as null, so both
    // kinds of manifest can be built.
    if (!notes.isUndefined())
        mac.insert("release_notes", notes);
    return mac;
}

FakeHttpServer::Reply manifest(const QJsonObject& mac)
{
    return FakeHttpServer::json(QJsonDocument(QJsonObject{{"mac", mac}}).toJson(QJsonDocument::Compact));
}

struct Posted {
    QString detail;
    QString body;
    // Equality lets whole lists be compared, and the stream operator below makes a failed
    // comparison print readable text.
    bool operator==(const Posted&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Posted& p)
{
    return out << p.detail.toStdString() << " | " << p.body.toStdString();
}

class AutoUpdateServiceTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        servers = std::make_unique<DuziveServerStore>();
        QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
                             // Other notifications pass through the same shared hub and would
                             // spoil the counts.
                             if (name != AutoUpdateService::logNotification)
                                 return;
                             EXPECT_EQ(info.value("title").toString(), "Auto-update");
                             posted.append({info.value("detail").toString(), info.value("body").toString()});
                         });
    }

    // The defaults match entry("1.2", 10), so a test that does not care about the outcome gets "Up
    // to date". Each service starts with no remembered outcome or check time.
    std::unique_ptr<AutoUpdateService> service(const QString& version = "1.2", const QString& build = "10")
    {
        return std::make_unique<AutoUpdateService>(*servers, version, build);
    }
    // One check, clear of the 45-second window of the one before.
    void check(AutoUpdateService& s, bool install = false)
    {
        clock.clock().advance(std::chrono::minutes(1));
        QCoro::waitFor(s.checkForUpdate(install));
    }

    TestClock::Scope clock;
    // Services made by service() refer to this store. They live in the test bodies, so they are
    // gone before the fixture destroys it.
    std::unique_ptr<DuziveServerStore> servers;
    QObject receiver;
    QList<Posted> posted;
};

TEST(AutoUpdateSemver, ComparesNumberByNumber)
{
    // Numbers compare as numbers, so 1.10 is above 1.9, and missing ones count as 0, so 1.2 equals
    // 1.2.0. Parts that are no number are dropped rather than read as 0: "v1.5" leaves just 5, and
    // "1.x.3" leaves 1.3. 99999999999 does not fit in 32 bits and must still compare as larger.
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.2", "1.2.0", 0},     {"1.10", "1.9", 1},   {"1.9", "1.10", -1}, {"2.0-beta", "2", 0},
        {"v1.5", "5", 0},        {"1..2", "1.2", 0},   {"", "0.0", 0},      {"1.2.1", "1.2", 1},
        {"+3", "3", 0},          {"-1", "0", -1},      {"1.x.3", "1.3", 0}, {"99999999999", "1", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutoUpdateService::compareSemver(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(AutoUpdateSemver, WholeNumbersOnly)
{
    EXPECT_EQ(AutoUpdateService::wholeNumber("42"), 42);
    EXPECT_EQ(AutoUpdateService::wholeNumber("+7"), 7);
    EXPECT_EQ(AutoUpdateService::wholeNumber("-7"), -7);
    // A sign needs digits after it, and spaces, points and hex prefixes are refused rather than
    // skipped. The 20 nines are beyond 64 bits, and give no number instead of a clipped one.
    for (const char* text : {"1.2", "", "+", " 4", "4 ", "0x10", "99999999999999999999"})
        EXPECT_EQ(AutoUpdateService::wholeNumber(text), std::nullopt) << text;
}

TEST(AutoUpdateManifest, RequiredMembersAndTheirTypes)
{
    // Two different errors: "missing" for a required key that is absent or null, and "format" for
    // a value of the wrong type or text that is not JSON. Notes are optional, so null is fine
    // there, but a number is not.
    const QString missing = QStringLiteral("The data couldn\u2019t be read because it is missing.");
    const QString format = QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    const auto without = [](const char* key) {
        QJsonObject mac = entry("1.0", 1);
        mac.remove(key);
        return QJsonDocument(QJsonObject{{"mac", mac}}).toJson();
    };
    const auto with = [](const char* key, const QJsonValue& value) {
        QJsonObject mac = entry("1.0", 1);
        mac.insert(key, value);
        // The "win" member is a bare number on purpose: a member for another platform must not be
        // read, let alone rejected.
        return QJsonDocument(QJsonObject{{"mac", mac}, {"win", 3}}).toJson();
    };
    const struct {
        const char* name;
        QByteArray body;
        std::optional<QString> error; // none: decodes
    } cases[] = {
        {"complete, other keys ignored", with("extra", 1), std::nullopt},
        {"null notes", with("release_notes", QJsonValue::Null), std::nullopt},
        {"no force_update", without("force_update"), missing},
        {"null version", with("version", QJsonValue::Null), missing},
        {"build number as text", with("build_number", "12"), format},
        {"fractional build number", with("build_number", 1.5), format},
        {"notes as a number", with("release_notes", 3), format},
        {"no mac entry", R"({"win":{}})", missing},
        {"not JSON", "<html>", format},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = AutoUpdateService::decodeManifest(c.body);
        EXPECT_EQ(decoded.has_value(), !c.error.has_value());
        if (c.error) {
            EXPECT_EQ(decoded.error(), *c.error);
        }
    }
}

TEST_F(AutoUpdateServiceTest, OutcomesOfACheck)
{
    // The version decides first and the build number only breaks a tie. Local 1.10 (1) is ahead of
    // remote 1.9 (99), and 1.3 build 1 is newer than local 1.2 (10). The last case has the build
    // "1.2", which counts as 0, so remote build 1 is newer.
    const struct {
        const char* name;
        QString localVersion;
        QString localBuild;
        QJsonObject remote;
        Posted expected;
        bool available;
    } cases[] = {
        {"equal", "1.2", "10", entry("1.2.0", 10), {"\u2705 Up to date", "Local 1.2 (10) \u00B7 remote 1.2.0 (10)"}, false},
        {"local build ahead", "1.2", "12", entry("1.2", 10),
         {"\u2705 Local build ahead of server", "Local 1.2 (12) \u00B7 remote 1.2 (10)"}, false},
        {"local version ahead", "1.10", "1", entry("1.9", 99),
         {"\u2705 Local build ahead of server", "Local 1.10 (1) \u00B7 remote 1.9 (99)"}, false},
        {"newer build, notes trimmed", "1.2", "10", entry("1.2", 11, " Fixes\n"), {"\u2B06\uFE0F Update available", "1.2 build 11\nFixes"}, true},
        {"newer version, blank notes", "1.2", "10", entry("1.3", 1, "  \n "), {"\u2B06\uFE0F Update available", "1.3 build 1"}, true},
        {"a local build that is no whole number counts 0", "1.2", "1.2", entry("1.2", 1),
         {"\u2B06\uFE0F Update available", "1.2 build 1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        cloud.setReply("GET", kPrimary, manifest(c.remote));
        // A new service for each case, since one that remembers its last outcome would not post
        // the same one twice.
        auto s = service(c.localVersion, c.localBuild);
        check(*s);
        EXPECT_EQ(posted, QList<Posted>{c.expected});
        EXPECT_EQ(s->updateAvailable(), c.available);
        // The message is this comparison in every case, even where the posted entry announces an
        // update instead. It takes the build from the service, so the last case reads (0) and not
        // (1.2).
        const QString summary = QStringLiteral("Local %1 (%2) \u00B7 remote %3 (%4)")
                                    .arg(c.localVersion)
                                    .arg(s->localBuildNumber())
                                    .arg(c.remote.value("version").toString())
                                    .arg(c.remote.value("build_number").toInteger());
        EXPECT_EQ(s->lastCheckMessage(), summary);
        // The log lists its newest entry first, so this is the outcome and not the "Checking for
        // updates" line logged before it.
        EXPECT_EQ(StudioLog::entries().first().message, "[AutoUpdate] " + c.expected.detail + " " + c.expected.body);
    }
}

TEST_F(AutoUpdateServiceTest, TheSecondAddressAfterAFailureOfTheFirst)
{
    cloud.setReply("GET", kPrimary, FakeHttpServer::json("{}", 500));
    cloud.setReply("GET", kSecondary, manifest(entry("1.2", 10)));
    auto s = service();
    check(*s);
    // The first address's failure is not reported when the second one answers: one check gives one
    // entry.
    EXPECT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().detail, "\u2705 Up to date");
    EXPECT_EQ(cloud.requests("GET", kPrimary).size(), 1);
    EXPECT_EQ(cloud.requests("GET", kSecondary).size(), 1);
    EXPECT_TRUE(cloud.requests().first().body.isEmpty());
}

TEST_F(AutoUpdateServiceTest, FailuresNameTheirCause)
{
    auto s = service();

    // Both addresses answer outside 200-299.
    cloud.setReply("GET", kPrimary, FakeHttpServer::json("{}", 404));
    // The first address keeps answering 404 through both checks, so the second one's answer
    // decides what is reported: "Manifest unavailable" for 503, then the decoding error for a
    // manifest with only a version.
    cloud.setReply("GET", kSecondary, FakeHttpServer::json("{}", 503));
    check(*s);
    // A manifest that does not decode, then an answer that is no manifest at all.
    cloud.setReply("GET", kSecondary, FakeHttpServer::json(R"({"mac":{"version":"1"}})"));
    check(*s);
    EXPECT_EQ(posted, (QList<Posted>{{"\u274C Check failed", "Manifest unavailable"},
                                     {"\u274C Check failed", "The data couldn\u2019t be read because it is missing."}}));
    EXPECT_EQ(s->lastCheckMessage(), "The data couldn\u2019t be read because it is missing.");

    // No server at all: the request's own error.
    posted.clear();
    servers->addServer("closed", closedBase);
    // The server just added is the last in the list, and its id is known only from there.
    servers->switchServer(servers->servers().last().id);
    check(*s);
    ASSERT_EQ(posted.size(), 1);
    // When no connection is made the body is the transport's own description, not the "Manifest
    // unavailable" text used for bad status codes.
    EXPECT_EQ(posted.first().body, HttpClient::describe(HttpClient::TransportError::ConnectionRefused));
    EXPECT_FALSE(s->updateAvailable());
}

TEST_F(AutoUpdateServiceTest, ARepeatedOutcomeIsPostedOnce)
{
    auto s = service();
    cloud.setReply("GET", kPrimary, manifest(entry("1.2", 10)));
    check(*s);
    check(*s);
    EXPECT_EQ(posted.size(), 1);
    // The newest log line is the second check's opening one, so that check did run and only its
    // repeated outcome was left out.
    EXPECT_EQ(StudioLog::entries().first().message, "[AutoUpdate] Checking for updates\u2026");

    // failure, success, the same failure: three entries.
    posted.clear();
    cloud.setReply("GET", kPrimary, FakeHttpServer::json("{}", 500));
    cloud.setReply("GET", kSecondary, FakeHttpServer::json("{}", 500));
    check(*s);
    cloud.setReply("GET", kSecondary, manifest(entry("1.2", 10)));
    check(*s);
    cloud.setReply("GET", kSecondary, FakeHttpServer::json("{}", 500));
    check(*s);
    // Only the outcome directly before counts as a repeat. The success in between makes the second
    // failure news again.
    EXPECT_EQ(posted.size(), 3);
}

TEST_F(AutoUpdateServiceTest, AskedWithin45SecondsOfTheLastStartDoesNothing)
{
    auto s = service();
    cloud.setReply("GET", kPrimary, manifest(entry("1.2", 10)));
    // Called directly because check() would move the clock by a minute and so step over the window
    // under test.
    QCoro::waitFor(s->checkForUpdate(false));
    ASSERT_EQ(cloud.requests().size(), 1);
    const int logLines = StudioLog::entries().size();

    clock.clock().advance(std::chrono::seconds(30));
    // Asking for an install does not get round the window. Neither a request nor a log line comes
    // of it.
    QCoro::waitFor(s->checkForUpdate(true));
    EXPECT_EQ(cloud.requests().size(), 1);
    EXPECT_EQ(StudioLog::entries().size(), logLines);

    // 30 + 15 puts this exactly 45 seconds after the first start, where a check is allowed again.
    // It also shows that the ignored call did not restart the window, as only 15 seconds have
    // passed since then.
    clock.clock().advance(std::chrono::seconds(15));
    QCoro::waitFor(s->checkForUpdate(false));
    EXPECT_EQ(cloud.requests().size(), 2);
}

TEST_F(AutoUpdateServiceTest, TheBaseIsTheActiveProfileAsWritten)
{
    // Answers every path alike, so the odd path with two slashes still gets a manifest and no
    // second address is tried.
    cloud.setHandler([](const FakeHttpServer::RecordedRequest&) { return manifest(entry("1.2", 10)); });
    servers->addServer("slash", cloud.baseUrl() + "/");
    servers->switchServer(servers->servers().last().id);
    auto s = service();
    EXPECT_EQ(s->apiBase(), cloud.baseUrl() + "/");
    check(*s);
    ASSERT_EQ(cloud.requests().size(), 1);
    // The base is joined as written: its final "/" followed by "/api/updates.json" gives two
    // slashes.
    EXPECT_EQ(cloud.requests().first().path, "//api/updates.json");

    // A blank base falls back to the built-in vendor cloud.
    QList<DuziveServerProfile> list = servers->servers();
    // Changes the active profile in place. It keeps its id, so it is still the active one after
    // setServers.
    list.last().baseURL = " \n";
    servers->setServers(list);
    EXPECT_EQ(s->apiBase(), cloud.baseUrl());
}

TEST_F(AutoUpdateServiceTest, ANewerBuildIsInstalledOnlyWhenAsked)
{
    cloud.setReply("GET", kPrimary, manifest(entry("2.0", 1)));
    auto s = service();
    QList<AutoUpdateService::PlatformEntry> installed;
    // Replaces the real download and install. The text it returns is the failure to report, and
    // `installed` records what it was called with.
    s->setInstaller([&](AutoUpdateService::PlatformEntry e) -> QCoro::Task<std::optional<QString>> {
        installed.append(e);
        co_return QString("Checksum mismatch");
    });
    check(*s, false);
    EXPECT_TRUE(installed.isEmpty());
    check(*s, true);
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(installed.first().version, "2.0");
    // The installer's text becomes both the body of the failure entry and the last message,
    // replacing the comparison summary, while the update stays on offer.
    EXPECT_EQ(posted.last(), (Posted{"\u274C Check failed", "Checksum mismatch"}));
    EXPECT_TRUE(s->updateAvailable());
    EXPECT_EQ(s->lastCheckMessage(), "Checksum mismatch");
}

TEST_F(AutoUpdateServiceTest, LaunchCheckOnceThenEverySixHours)
{
    cloud.setReply("GET", kPrimary, manifest(entry("1.2", 10)));
    auto s = service();
    s->checkOnLaunch();
    // checkOnLaunch returns before its check is done, so the test runs the event loop until the
    // outcome is posted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 1; }, 10000));
    s->checkOnLaunch();

    // The first re-check falls inside the window of the launch check.
    clock.clock().advance(AutoUpdateService::kFirstRecheckDelay);
    // Real time for a request sent by mistake to reach the server. Without it the count below
    // could be read too early.
    QTest::qWait(50);
    EXPECT_EQ(cloud.requests().size(), 1);

    // Each re-check is told apart by a new outcome, so that the next one is scheduled
    // (after the check finished) before the clock moves on.
    cloud.setReply("GET", kPrimary, manifest(entry("1.2", 11)));
    clock.clock().advance(AutoUpdateService::kDefaultCheckInterval);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 2; }, 10000));
    cloud.setReply("GET", kPrimary, manifest(entry("1.2", 12)));
    clock.clock().advance(AutoUpdateService::kDefaultCheckInterval);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 3; }, 10000));
    // The launch check and the two re-checks. The second checkOnLaunch and the re-check inside the
    // window added none.
    EXPECT_EQ(cloud.requests().size(), 3);

    s->stopPeriodicChecks();
    // Two full intervals, so a timer left running after the stop would have fired.
    clock.clock().advance(AutoUpdateService::kDefaultCheckInterval * 2);
    QTest::qWait(50);
    EXPECT_EQ(cloud.requests().size(), 3);
}

TEST_F(AutoUpdateServiceTest, NoLaunchCheckInTheEndToEndMode)
{
    // Has to be set before checkOnLaunch. The environment belongs to the whole process, so it is
    // cleared again before the expectation, and later tests do not inherit it.
    qputenv("DUZIVE_E2E_PROMPT", "");
    auto s = service();
    s->checkOnLaunch();
    clock.clock().advance(AutoUpdateService::kDefaultCheckInterval * 2);
    QTest::qWait(50);
    qunsetenv("DUZIVE_E2E_PROMPT");
    QStringList paths;
    // The requests are collected as text so that a failure prints which ones were sent, not just
    // how many.
    for (const FakeHttpServer::RecordedRequest& request : cloud.requests())
        paths << request.method + QLatin1Char(' ') + request.path;
    EXPECT_TRUE(paths.isEmpty()) << paths.join(", ").toStdString();
}

} // namespace
