/*
 * Runs the App Store Connect probe against a scripted xcrun and checks both the verdict it returns
 * and the arguments it passes. The fixture writes an IPA and a key file into the test's own home,
 * so a case can take one of them away or change what the tool prints. On iOS the verdict comes
 * from altool and the exported app, on macOS from notarytool and the key alone. The last test
 * covers the lookup by file extension by itself, without the fixture.
 */
#include "distribution/AppleDistributionFixture.h"

#include "services/distribution/AppStoreConnectValidationProbe.h"

#include <gtest/gtest.h>

using namespace AppDistributionService;

namespace {

class AppStoreConnectValidationProbeTest : public AppleDistributionFixture {
protected:
    void SetUp() override
    {
        AppleDistributionFixture::SetUp();
        exportFolder = testHome.path(QStringLiteral("My App/build/validate-iOS"));
        // The extension is in upper case, so the iOS cases reach the tool only if the lookup
        // ignores letter case.
        writeTestFile(exportFolder + QStringLiteral("/Shop.IPA"), "ipa");
        writeTestFile(key.privateKeyPath, "key");
    }

    QString exportFolder;
    // testHome belongs to a base class, so it already exists when this initializer builds the
    // path. The folder name holds an apostrophe and a space, so a path that got split or badly
    // quoted would show in the recorded arguments.
    AppStoreConnectAPIKey key{QStringLiteral("KEY1234567"), QStringLiteral("issuer-uuid"),
                              testHome.path(QStringLiteral("Bob's keys/AuthKey.p8"))};
};

TEST_F(AppStoreConnectValidationProbeTest, JudgesTheKeyTheAppAndTheToolsOutput)
{
    const QString missing = testHome.path(QStringLiteral("gone.p8"));
    // This folder exists but holds no file, which separates "no ipa" from a folder that is
    // missing.
    const QString empty = testHome.path(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const struct {
        const char* name;
        std::optional<AppStoreConnectAPIKey> key;
        QString folder;
        QString output;
        int status;
        // Filled in the order attempted, passed, message. A skipped check is {false, true, ...}:
        // it was not attempted, yet it counts as passed.
        ValidationProbeResult expected;
    } cases[] = {
        {"no key", std::nullopt, exportFolder, {}, 0, {false, true, QStringLiteral("Skipped API key check (optional).")}},
        {"missing key file", AppStoreConnectAPIKey{key.keyID, key.issuerID, missing}, exportFolder, {}, 0,
         {true, false, QStringLiteral("Stored API key file is missing: ") + missing}},
        {"no ipa", key, empty, {}, 0,
         {false, true, QStringLiteral("No IPA found for altool validation (export still succeeded).")}},
        {"non-zero exit", key, exportFolder, QStringLiteral("Validation refused"), 1,
         {true, false, QStringLiteral("altool validation failed:\nValidation refused\n\n[exit 1]")}},
        {"Error: in upper case, exit 0", key, exportFolder, QStringLiteral("*** ERROR: bundle invalid"), 0,
         {true, false, QStringLiteral("altool validation failed:\n*** ERROR: bundle invalid\n")}},
        {"pass", key, exportFolder, QStringLiteral("No errors validating archive"), 0,
         {true, true, QStringLiteral("altool validation passed.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is replaced for each case, but the record of calls runs on through the whole
        // loop, which is why the count below covers all six cases.
        tools.script(QStringLiteral("xcrun"), c.output, c.status);
        const ValidationProbeResult probe = runAppStoreConnectValidationProbe(c.folder, DistributionPlatform::iOS, c.key);
        EXPECT_EQ(probe.attempted, c.expected.attempted);
        EXPECT_EQ(probe.passed, c.expected.passed);
        EXPECT_EQ(probe.message, c.expected.message);
    }
    // The tool ran for the last three only, with the app found whatever its letter case.
    const QList<QStringList> runs = callsOf(QStringLiteral("xcrun"));
    // This has to be fatal, because first() and at(3) below would read past the end of an empty
    // list.
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs.first().at(3), exportFolder + QStringLiteral("/Shop.IPA"));
}

TEST_F(AppStoreConnectValidationProbeTest, OnMacOSChecksTheKeyWithTheNotaryService)
{
    // The status is 0, so only the "error:" text can turn this run into a failure.
    tools.script(QStringLiteral("xcrun"), QStringLiteral("error: HTTP status code: 401"), 0);
    const ValidationProbeResult probe = runAppStoreConnectValidationProbe(exportFolder, DistributionPlatform::macOS, key);
    EXPECT_EQ(probe.message, QStringLiteral("notarytool credential check failed:\nerror: HTTP status code: 401\n"));
    // The whole list is compared, so a second call, an extra argument or another order fails the
    // test. The IPA in the export folder plays no part here.
    EXPECT_EQ(callsOf(QStringLiteral("xcrun")),
              (QList<QStringList>{{QStringLiteral("notarytool"), QStringLiteral("history"), QStringLiteral("--key"),
                                   key.privateKeyPath, QStringLiteral("--key-id"), key.keyID, QStringLiteral("--issuer"),
                                   key.issuerID}}));
}

TEST(AppDistributionFirstArtifact, FindsTheExtensionInAnyCaseAndNothingInAMissingFolder)
{
    QTemporaryDir folder;
    EXPECT_EQ(firstArtifact(folder.path() + QStringLiteral("/none"), QStringLiteral("ipa")), std::nullopt);
    writeTestFile(folder.path() + QStringLiteral("/notes.txt"), "x");
    EXPECT_EQ(firstArtifact(folder.path(), QStringLiteral("ipa")), std::nullopt);
    writeTestFile(folder.path() + QStringLiteral("/App.Ipa"), "x");
    // Both sides are folded: "IPA" finds "App.Ipa", and the path comes back as it is spelled on
    // disk.
    EXPECT_EQ(firstArtifact(folder.path(), QStringLiteral("IPA")), folder.path() + QStringLiteral("/App.Ipa"));
}

} // namespace
