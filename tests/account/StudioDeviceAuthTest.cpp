/*
 * Checks the JSON body that desktop requests carry: the machine id, the stored user token where
 * the base URL may carry it, and the caller's own members merged over both. Each test walks a
 * table of cases. signIn() puts a token in the shared secret store, and desktopBody() then runs on
 * a worker thread that is joined before its result is read.
 */
#include "platform/DeviceIdentity.h"
#include "platform/SecretStore.h"
#include "services/account/StudioAccountStore.h"
#include "services/account/StudioDeviceAuth.h"
#include "support/TestHome.h"

#include <QTest>

namespace {

const QString kHttpsBase = QStringLiteral("https://cloud.example.com");

class StudioDeviceAuthTest : public TestHomeFixture {
protected:
    // Writes under the service and account that tokenSecret() names, so the test never spells out
    // where the token is kept.
    void signIn(const QString& token)
    {
        const SecretKey key = StudioAccountStore::tokenSecret();
        SecretStore::shared().write(key.service, key.account, token);
    }
};

TEST_F(StudioDeviceAuthTest, EnvelopeAndCallerMembers)
{
    const QString machine = DeviceIdentity::machineId();
    const struct {
        const char* name;
        // nullopt skips signIn() and leaves the fresh store as it is.
        std::optional<QString> token;
        QJsonObject extra;
        QJsonObject expected;
    } cases[] = {
        {"signed out, empty extra", std::nullopt, {}, {{"machine_id", machine}}},
        {"an empty token is nobody", QString(""), {{"a", 1}}, {{"machine_id", machine}, {"a", 1}}},
        {"signed in", QString("tok"), {{"chat", QJsonObject{{"x", true}}}},
         {{"machine_id", machine}, {"user_token", "tok"}, {"chat", QJsonObject{{"x", true}}}}},
        {"the caller wins on a clash", QString("tok"), {{"machine_id", "mine"}, {"user_token", ""}},
         {{"machine_id", "mine"}, {"user_token", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestHome fresh; // a secret store of its own for each case
        if (c.token)
            signIn(*c.token);
        // Asked on a worker, as the cloud clients do, so that the keyring is read.
        QJsonObject body;
        std::thread worker([&] { body = StudioDeviceAuth::desktopBody(c.extra, {kHttpsBase, {}}); });
        worker.join();
        EXPECT_EQ(body, c.expected);
    }
}

TEST_F(StudioDeviceAuthTest, TheTokenGoesOnlyWhereNobodyUnchosenCanReadIt)
{
    const QString lan = QStringLiteral("http://192.168.1.20:8787");
    const struct {
        const char* name;
        QString base;
        QStringList chosen;
        QJsonObject extra;
        // Expected verdict for two things at once: whether the body has a user_token, and what
        // mayCarryPassword() answers for the same base and chosen list.
        bool token;
    } cases[] = {
        {"https", kHttpsBase, {}, {}, true},
        {"loopback address", QStringLiteral("http://127.0.0.2:8787"), {}, {}, true},
        {"localhost", QStringLiteral("http://localhost:8787"), {}, {}, true},
        {"plain LAN the user chose", lan, {lan}, {}, true},
        {"plain LAN nobody chose", lan, {}, {}, false},
        {"plain LAN, another base chosen", lan, {QStringLiteral("http://192.168.1.21:8787")}, {}, false},
        {"a name that only looks local", QStringLiteral("http://127.0.0.1.example.com"), {}, {}, false},
        {"a caller's token is dropped too", lan, {}, {{"user_token", "tok"}}, false},
        {"no URL at all", QStringLiteral("not a url"), {}, {}, false},
    };
    // One sign-in serves the whole table, so a token absent from the body is due to the base URL
    // and not to a signed-out store.
    signIn(QStringLiteral("tok"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject body;
        std::thread worker([&] { body = StudioDeviceAuth::desktopBody(c.extra, {c.base, c.chosen}); });
        worker.join();
        // QJsonObject::value() gives Undefined for a missing key, so this demands that the member
        // is absent, not merely null.
        EXPECT_EQ(body.value("user_token"), c.token ? QJsonValue("tok") : QJsonValue(QJsonValue::Undefined));
        EXPECT_EQ(body.value("machine_id"), QJsonValue(DeviceIdentity::machineId()));
        EXPECT_EQ(StudioAccountStore::mayCarryPassword(c.base, c.chosen), c.token);
    }
}

} // namespace
