/*
 * Checks how SSH host aliases turn into connection data, using a JSON profile file and a password
 * file written into a temporary home. A test writes the files first and then asks resolve() for
 * the fields or describe() for the readable summary. Two outcomes are kept apart: a profile
 * lacking a usable password still resolves, whereas a damaged profile file is dropped as a whole
 * and a fallback with a default key takes its place.
 */
#include "platform/PlatformPaths.h"
#include "services/remote/SSHHostRegistry.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>

namespace {

class SSHHostRegistryTest : public TestHomeFixture {
protected:
    void writeProfiles(const QByteArray& json)
    {
        // QFile creates no folders, so this one must exist before the file is opened. WriteOnly
        // empties an older file, which lets a test call this several times with new profiles.
        QDir().mkpath(PlatformPaths::applicationSupport());
        QFile file(SSHHostRegistry::profilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    QString writeSecret(const QByteArray& content)
    {
        const QString path = testHome.home() + QStringLiteral("/.secrets/box.pw");
        QDir().mkpath(testHome.home() + QStringLiteral("/.secrets"));
        QFile file(path);
        // EXPECT instead of ASSERT, because a function that returns a value can't contain a fatal
        // assertion.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
};

} // namespace

TEST_F(SSHHostRegistryTest, ProfileFileLivesInApplicationSupport)
{
    EXPECT_EQ(SSHHostRegistry::profilePath(), PlatformPaths::applicationSupport() + QStringLiteral("/host_profiles.json"));
}

TEST_F(SSHHostRegistryTest, AliasesMatchWithoutCaseAndPasswordsAreRead)
{
    // The line break at the end of the file must not become part of the password: "s3cret\n" is
    // expected as "s3cret".
    writeSecret("s3cret\n");
    // "~" in both file paths stands for the home folder, a null identity_file counts as absent,
    // and the unknown key "other" is ignored whatever its type.
    writeProfiles(R"({
        "Web": {"user": "deploy", "auth": "password", "password_file": "~/.secrets/box.pw",
                "resolve_host": "127.0.0.2", "identity_file": null},
        "cloud": {"user": "ops", "auth": "key", "identity_file": "~/.ssh/cloud_key",
                  "gcp_instance": "vm-1", "gcp_zone": "zone-a", "other": 5}
    })");
    for (const char* input : {"web", "WEB", "Web"}) {
        const auto target = SSHHostRegistry::resolve(QString::fromUtf8(input));
        EXPECT_EQ(target.host, QStringLiteral("127.0.0.2")) << input;
        EXPECT_EQ(target.user, QStringLiteral("deploy"));
        EXPECT_EQ(target.password, QStringLiteral("s3cret"));
        EXPECT_EQ(target.identityFile, QString());
    }
    const auto cloud = SSHHostRegistry::resolve(QStringLiteral("Cloud"));
    EXPECT_EQ(cloud.host, QStringLiteral("Cloud")); // no resolve host: the input unchanged
    EXPECT_EQ(cloud.identityFile, testHome.home() + QStringLiteral("/.ssh/cloud_key"));
    EXPECT_EQ(cloud.password, QString());
    EXPECT_EQ(cloud.gcpInstance, QStringLiteral("vm-1"));
    EXPECT_EQ(cloud.gcpZone, QStringLiteral("zone-a"));

    // The summary names the kind of login but not the password.
    EXPECT_EQ(SSHHostRegistry::describe(QStringLiteral("web")),
              QStringLiteral("SSH profile for web\nhost: 127.0.0.2\nuser: deploy\nauth: password (sshpass)"));
    EXPECT_EQ(SSHHostRegistry::describe(QStringLiteral("cloud")),
              QStringLiteral("SSH profile for cloud\nhost: cloud\nuser: ops\nidentity: ") + testHome.home()
                  + QStringLiteral("/.ssh/cloud_key\ngcp: vm-1 @ zone-a"));
}

TEST_F(SSHHostRegistryTest, PasswordOnlyForExactPasswordAuth)
{
    const QString secret = writeSecret("pw");
    // arg() replaces both places of %1, so "a" and "d" share the same readable password file and
    // differ from each other in the spelling of "auth" and in the host.
    writeProfiles(QStringLiteral(R"({"a": {"user": "u", "auth": "Password", "password_file": "%1"},
                                     "b": {"user": "u", "auth": "password"},
                                     "c": {"user": "u", "auth": "password", "password_file": "/nonexistent/pw"},
                                     "d": {"user": "u", "auth": "password", "password_file": "%1", "resolve_host": ""}})")
                      .arg(secret)
                      .toUtf8());
    // Unlike aliases, the value of "auth" is compared with case: "Password" is not "password", so
    // the file is not used. A profile with no password file, or one that can't be read, gives an
    // empty password and no error.
    EXPECT_EQ(SSHHostRegistry::resolve(QStringLiteral("a")).password, QString());
    EXPECT_EQ(SSHHostRegistry::resolve(QStringLiteral("b")).password, QString());
    EXPECT_EQ(SSHHostRegistry::resolve(QStringLiteral("c")).password, QString());
    const auto d = SSHHostRegistry::resolve(QStringLiteral("d"));
    EXPECT_EQ(d.password, QStringLiteral("pw"));
    // A resolve_host that is present but empty is taken as it is, whereas an absent one would
    // leave the input "d" as the host.
    EXPECT_EQ(d.host, QString());
    EXPECT_EQ(SSHHostRegistry::describe(QStringLiteral("a")).count(QLatin1Char('\n')), 2); // three lines
}

TEST_F(SSHHostRegistryTest, MissingOrDamagedFileGivesTheFallbackForEveryHost)
{
    // The fallback keeps the host as typed and takes a default key from the home folder. The user
    // depends on the machine, so it only has to be non-empty.
    const auto expectFallback = [&](const QString& host) {
        const auto target = SSHHostRegistry::resolve(host);
        EXPECT_EQ(target.host, host);
        EXPECT_FALSE(target.user.isEmpty());
        EXPECT_EQ(target.identityFile, testHome.home() + QStringLiteral("/.ssh/google_compute_engine"));
        EXPECT_EQ(target.password, QString());
        EXPECT_EQ(target.gcpInstance, QString());
        EXPECT_EQ(target.gcpZone, QString());
    };
    expectFallback(QStringLiteral("MyServer"));

    // One profile without "user" spoils the whole file.
    writeProfiles(R"({"good": {"user": "u", "auth": "key", "resolve_host": "10.0.0.9"}, "bad": {"auth": "key"}})");
    expectFallback(QStringLiteral("good"));
    writeProfiles("not json");
    expectFallback(QStringLiteral("good"));
    // A known key with the wrong type also spoils the file, here a number where "gcp_zone" needs a
    // string.
    writeProfiles(R"({"good": {"user": "u", "auth": "key", "gcp_zone": 3}})");
    expectFallback(QStringLiteral("good"));
}
