#include "platform/DeviceIdentity.h"
#include "platform/SecretStore.h"
#include "services/account/StudioAccountStore.h"
#include "services/account/StudioDeviceAuth.h"
#include "support/TestHome.h"

#include <QTest>

namespace {

class StudioDeviceAuthTest : public TestHomeFixture {
protected:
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
        std::thread worker([&] { body = StudioDeviceAuth::desktopBody(c.extra); });
        worker.join();
        EXPECT_EQ(body, c.expected);
    }
}

} // namespace
