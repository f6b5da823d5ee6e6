#include "distribution/AppleDistributionFixture.h"

#include "services/distribution/AppDistributionService.h"
#include "services/distribution/AppDistributionSteps.h"
#include "support/GatedSecretStore.h"

#include <QCoroTask>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace AppDistributionService;

namespace {

const QString kExportTeam = QStringLiteral("ABCDE12345");

class AppDistributionExportTest : public AppleDistributionFixture {
protected:
    void SetUp() override
    {
        AppleDistributionFixture::SetUp();
        project = makeProject(QStringLiteral("Bob's Apps/My Shop"), QStringLiteral("name: Shop\n"));
        scriptRun(QStringLiteral("archive"), QStringLiteral("** ARCHIVE SUCCEEDED **"));
        scriptRun(QStringLiteral("export"), QStringLiteral("** EXPORT SUCCEEDED **"), 0, true, {QStringLiteral("Shop.ipa")});
        tools.script(QStringLiteral("xcrun"), QStringLiteral("No errors validating archive"), 0);
    }

    QString validateNow(DistributionPlatform platform = DistributionPlatform::iOS)
    {
        dialogs->answerTextInput(kExportTeam);
        return reportOf(QCoro::waitFor(validate(project, platform)));
    }
    QString uploadNow(DistributionPlatform platform = DistributionPlatform::iOS)
    {
        dialogs->answerTextInput(kExportTeam);
        return reportOf(QCoro::waitFor(uploadTestFlight(project, platform)));
    }
    AppStoreConnectAPIKey keyWithFile()
    {
        const QString p8 = testHome.home() + QStringLiteral("/keys/AuthKey_KEY1234567.p8");
        writeTestFile(p8, "-----BEGIN PRIVATE KEY-----\n");
        return {QStringLiteral("KEY1234567"), QStringLiteral("issuer-uuid"), p8};
    }
    QStringList askedKinds() const
    {
        QStringList kinds;
        for (const ScriptedDialogs::Asked& a : dialogs->asked())
            kinds << a.title;
        return kinds;
    }

    QString project;
};

TEST(AppDistributionExportOptions, ThePlatformsOwnFileComesFirstThenTheSharedOne)
{
    QTemporaryDir folder;
    const QString own = folder.path() + QStringLiteral("/ExportOptions-iOS.plist");
    const QString shared = folder.path() + QStringLiteral("/ExportOptions.plist");
    EXPECT_EQ(exportOptionsPlist(folder.path(), DistributionPlatform::iOS), own);
    writeTestFile(shared, "<plist/>");
    EXPECT_EQ(exportOptionsPlist(folder.path(), DistributionPlatform::iOS), shared);
    EXPECT_EQ(exportOptionsPlist(folder.path(), DistributionPlatform::macOS), shared);
    writeTestFile(own, "<plist/>");
    EXPECT_EQ(exportOptionsPlist(folder.path(), DistributionPlatform::iOS), own);
    EXPECT_EQ(exportOptionsPlist(folder.path(), DistributionPlatform::macOS), shared);
}

TEST(AppDistributionUploadJudgement, CountsUploadedOnlyInARunThatEndedWell)
{
    const struct {
        const char* output;
        bool uploaded;
    } cases[] = {
        {"** EXPORT SUCCEEDED **", true},
        {"Uploaded Shop", true},
        {"Progress: 0 uploaded\n[exit 70]", false},
        {"error: exportArchive: Shop not uploaded", false},
        {"ERROR: upload refused; 1 item not uploaded", false},
        {"** EXPORT FAILED **\n[exit 70]", false},
        {"(no output)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uploadSucceeded(QString::fromUtf8(c.output)), c.uploaded) << c.output;
}

// The export empties only its own folder, and names with a quote and a space reach
// xcodebuild whole.
TEST_F(AppDistributionExportTest, ValidationExportsIntoItsOwnFolderAndRemovesNothingElse)
{
    const QString exportFolder = project + QStringLiteral("/build/validate-iOS");
    writeTestFile(exportFolder + QStringLiteral("/stale.ipa"), "old");
    const QStringList kept{project + QStringLiteral("/build/keep.txt"), project + QStringLiteral("/Sources/main.swift"),
                           testHome.path(QStringLiteral("Bob's Apps/neighbour.txt"))};
    for (const QString& file : kept)
        writeTestFile(file, "keep");
    dialogs->setDefaultQuestionAnswer(false); // "Skip" the key offer

    const QString report = validateNow();

    EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Validation export passed for Shop.\n\nExport: ") + exportFolder
                                  + QStringLiteral("\n\nSkipped API key check (optional).\n\n")))
        << report.toStdString();
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(exportFolder + QStringLiteral("/stale.ipa")));
    EXPECT_TRUE(QFileInfo::exists(exportFolder + QStringLiteral("/Shop.ipa")));
    const QList<QStringList> builds = callsOf(QStringLiteral("xcodebuild"));
    ASSERT_EQ(builds.size(), 2);
    EXPECT_EQ(builds.at(1), (QStringList{QStringLiteral("-exportArchive"), QStringLiteral("-archivePath"),
                                         project + QStringLiteral("/build/archive/Shop-iOS.xcarchive"),
                                         QStringLiteral("-exportPath"), exportFolder, QStringLiteral("-exportOptionsPlist"),
                                         project + QStringLiteral("/ExportOptions.plist"),
                                         QStringLiteral("-allowProvisioningUpdates")}));
    EXPECT_TRUE(callsOf(QStringLiteral("xcrun")).isEmpty());
    EXPECT_EQ(live.mid(live.size() - 2), (QStringList{QStringLiteral("Validate | Validating export for App Store Connect…"),
                                                      QStringLiteral("Validate | ✅ Validation succeeded")}));
}

TEST_F(AppDistributionExportTest, WithoutExportOptionsNothingIsExported)
{
    QFile::remove(project + QStringLiteral("/ExportOptions.plist"));
    writeTestFile(project + QStringLiteral("/build/export-macOS/old.pkg"), "old");
    EXPECT_EQ(validateNow(DistributionPlatform::macOS),
              QStringLiteral("❌ Missing ExportOptions plist at ") + project
                  + QStringLiteral("/ExportOptions-macOS.plist.\nAdd ExportOptions-macOS.plist (or ExportOptions.plist) "
                                   "before validation."));
    EXPECT_EQ(uploadNow(DistributionPlatform::macOS),
              QStringLiteral("❌ Missing ExportOptions plist at ") + project
                  + QStringLiteral("/ExportOptions-macOS.plist.\nAdd ExportOptions-iOS.plist (method: app-store-connect)."));
    EXPECT_TRUE(QFileInfo::exists(project + QStringLiteral("/build/export-macOS/old.pkg")));
    EXPECT_EQ(callsOf(QStringLiteral("xcodebuild")).size(), 2); // the two archives
}

// The offer comes once per launch: after a successful export for a validation, before
// the Team ID for an upload, never while a key is stored.
TEST_F(AppDistributionExportTest, TheKeyOfferComesOncePerLaunchAtItsPlace)
{
    const QString offer = QStringLiteral("App Store Connect API Key (Optional)");
    const QString team = QStringLiteral("Apple Developer Team");

    scriptRun(QStringLiteral("export"), QStringLiteral("error: exportArchive: No profiles"), 70);
    EXPECT_TRUE(validateNow().startsWith(QStringLiteral("❌ Validation failed\n\nerror: exportArchive: No profiles")));
    EXPECT_EQ(askedKinds(), QStringList{team});

    scriptRun(QStringLiteral("export"), QStringLiteral("** EXPORT SUCCEEDED **"), 0, true);
    dialogs->clearAsked();
    EXPECT_TRUE(validateNow().startsWith(QStringLiteral("✅")));
    EXPECT_EQ(askedKinds(), (QStringList{team, offer}));
    EXPECT_EQ(dialogs->asked().at(1).buttons, (QStringList{QStringLiteral("Add Key"), QStringLiteral("Skip")}));

    dialogs->clearAsked();
    EXPECT_TRUE(validateNow().startsWith(QStringLiteral("✅")));
    EXPECT_TRUE(uploadNow().startsWith(QStringLiteral("✅")));
    EXPECT_EQ(askedKinds(), (QStringList{team, team}));

    // A new launch: the upload offers first, even when its archive is then cancelled.
    hasOfferedAPIKeyPromptThisLaunch = false;
    dialogs->clearAsked();
    EXPECT_EQ(reportOf(QCoro::waitFor(uploadTestFlight(project, DistributionPlatform::iOS))),
              QStringLiteral("❌ Upload cancelled — Team ID required for signing."));
    EXPECT_EQ(askedKinds(), (QStringList{offer, team}));

    hasOfferedAPIKeyPromptThisLaunch = false;
    storeKey(keyWithFile());
    dialogs->clearAsked();
    EXPECT_TRUE(validateNow().startsWith(QStringLiteral("✅")));
    EXPECT_TRUE(uploadNow().startsWith(QStringLiteral("✅")));
    EXPECT_EQ(askedKinds(), (QStringList{team, team}));
}

TEST_F(AppDistributionExportTest, AKeyEnteredAtTheOfferIsUsedEvenWhenItCannotBeStored)
{
    auto refusing = std::make_shared<GatedSecretStore>();
    refusing->refuseWrites(true);
    SecretStore::install(refusing);
    const AppStoreConnectAPIKey key = keyWithFile();
    dialogs->answerQuestion(true); // "Add Key"
    dialogs->answerForm(QStringList{QStringLiteral(" KEY1234567 "), QStringLiteral("issuer-uuid"), key.privateKeyPath});

    const QString report = validateNow();

    EXPECT_TRUE(report.contains(QStringLiteral("\n\naltool validation passed.\n\n"))) << report.toStdString();
    const QList<QStringList> checks = callsOf(QStringLiteral("xcrun"));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.first(), (QStringList{QStringLiteral("altool"), QStringLiteral("--validate-app"), QStringLiteral("-f"),
                                           project + QStringLiteral("/build/validate-iOS/Shop.ipa"), QStringLiteral("-t"),
                                           QStringLiteral("ios"), QStringLiteral("--apiKey"), QStringLiteral("KEY1234567"),
                                           QStringLiteral("--apiIssuer"), QStringLiteral("issuer-uuid")}));
    EXPECT_FALSE(refusing->read(QString::fromLatin1(kAppStoreConnectKeyService),
                                QString::fromLatin1(kAppStoreConnectKeyAccount)).isFound());
}

TEST_F(AppDistributionExportTest, AStoredKeyWhoseFileIsGoneFailsTheValidationOnBothPlatforms)
{
    AppStoreConnectAPIKey key = keyWithFile();
    QFile::remove(key.privateKeyPath);
    storeKey(key);
    for (const DistributionPlatform platform : {DistributionPlatform::iOS, DistributionPlatform::macOS}) {
        SCOPED_TRACE(toRaw(platform).toStdString());
        EXPECT_EQ(validateNow(platform), QStringLiteral("❌ Validation failed after export.\n\nStored API key file is missing: ")
                                             + key.privateKeyPath);
        EXPECT_EQ(live.last(), QStringLiteral("Validate | ❌ API key validation failed"));
    }
    EXPECT_TRUE(callsOf(QStringLiteral("xcrun")).isEmpty());
}

TEST_F(AppDistributionExportTest, UploadReportsItsOutcomeWithAHintOnTheKey)
{
    scriptRun(QStringLiteral("export"), QStringLiteral("Uploaded Shop to App Store Connect"));
    const QString uploaded = uploadNow();
    EXPECT_TRUE(uploaded.startsWith(QStringLiteral("✅ TestFlight upload complete for Shop.\n\nCheck App Store Connect → "
                                                   "TestFlight in ~5–15 minutes.\n\nUploaded Shop")))
        << uploaded.toStdString();
    EXPECT_EQ(live.mid(live.size() - 2), (QStringList{QStringLiteral("TestFlight | Exporting + uploading to App Store Connect…"),
                                                      QStringLiteral("TestFlight | ✅ Upload pipeline finished")}));
    EXPECT_EQ(callsOf(QStringLiteral("xcodebuild")).last().at(4), project + QStringLiteral("/build/export-iOS"));

    scriptRun(QStringLiteral("export"), QStringLiteral("Progress: 0 uploaded"), 70);
    const QString withoutKey = uploadNow();
    EXPECT_TRUE(withoutKey.startsWith(QStringLiteral("❌ TestFlight export failed\n\nProgress: 0 uploaded\n[exit 70]")));
    EXPECT_TRUE(withoutKey.endsWith(QStringLiteral(
        "\n\nVerify: valid provisioning profile, App Store Connect API access, non-expired certificates.\n"
        "No App Store Connect API key saved in Keychain yet — run Validate once to add one.")));
    EXPECT_EQ(live.last(), QStringLiteral("TestFlight | ❌ Export/upload failed"));

    storeKey(keyWithFile());
    EXPECT_TRUE(uploadNow().endsWith(
        QStringLiteral("\nStored API key detected in Keychain — verify key ID / issuer / .p8 path are still valid.")));
}

TEST_F(AppDistributionExportTest, TheKeyDialogTakesOnlyACompleteKeyWithAnExistingFile)
{
    const AppStoreConnectAPIKey key = keyWithFile();
    const struct {
        const char* name;
        QStringList typed;
    } refused[] = {
        {"nine-character key ID", {QStringLiteral("KEY123456"), QStringLiteral("issuer"), key.privateKeyPath}},
        {"empty issuer", {QStringLiteral("KEY1234567"), QStringLiteral("  "), key.privateKeyPath}},
        {"no file", {QStringLiteral("KEY1234567"), QStringLiteral("issuer"), testHome.path(QStringLiteral("none.p8"))}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        dialogs->answerForm(c.typed);
        EXPECT_EQ(QCoro::waitFor(promptForAppStoreConnectAPIKey(std::nullopt)), std::nullopt);
        EXPECT_EQ(QCoro::waitFor(loadAppStoreConnectAPIKey()), std::nullopt);
    }

    dialogs->answerForm(QStringList{QStringLiteral("KEY1234567"), QStringLiteral("issuer-uuid"),
                                    QStringLiteral("~/keys/AuthKey_KEY1234567.p8")});
    EXPECT_EQ(QCoro::waitFor(promptForAppStoreConnectAPIKey(std::nullopt)), key);
    EXPECT_EQ(QCoro::waitFor(loadAppStoreConnectAPIKey()), key);
    waitUntilStored();

    // The dialog shows the stored key, with its three placeholders.
    dialogs->clearAsked();
    EXPECT_EQ(QCoro::waitFor(promptForAppStoreConnectAPIKey(std::nullopt)), std::nullopt); // cancelled
    const ScriptedDialogs::Asked asked = dialogs->asked().constFirst();
    EXPECT_EQ(asked.title, QStringLiteral("App Store Connect API Credentials"));
    EXPECT_EQ(asked.placeholders, (QStringList{QStringLiteral("Key ID (10 chars)"), QStringLiteral("Issuer ID (UUID)"),
                                               QStringLiteral("/absolute/path/AuthKey_XXXXXX.p8")}));
    EXPECT_EQ(asked.values, (QStringList{key.keyID, key.issuerID, key.privateKeyPath}));
}

TEST(AppStoreConnectAPIKeyRecord, ReadsOnlyAKeyWithAllThreeMembers)
{
    const AppStoreConnectAPIKey key{QStringLiteral("KEY1234567"), QStringLiteral("issuer"), QStringLiteral("/k.p8")};
    EXPECT_EQ(AppStoreConnectAPIKey::fromJson(key.toJson()), key);
    EXPECT_EQ(AppStoreConnectAPIKey::fromJson(R"({"keyID":"K","issuerID":"I"})"), std::nullopt);
    EXPECT_EQ(AppStoreConnectAPIKey::fromJson(R"({"keyID":"K","issuerID":"I","privateKeyPath":3})"), std::nullopt);
    EXPECT_EQ(AppStoreConnectAPIKey::fromJson("not json"), std::nullopt);
}

} // namespace
