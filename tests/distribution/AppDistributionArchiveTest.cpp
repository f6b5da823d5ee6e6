#include "distribution/AppleDistributionFixture.h"

#include "services/distribution/AppDistributionService.h"
#include "services/distribution/AppDistributionSettings.h"
#include "services/distribution/AppDistributionSteps.h"

#include <QCoroTask>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ctime>
#include <utime.h>

using namespace AppDistributionService;

namespace {

const QString kTeam = QStringLiteral("ABCDE12345");
const QString kCancelled = QStringLiteral("❌ Upload cancelled — Team ID required for signing.");

class AppDistributionArchiveTest : public AppleDistributionFixture {
protected:
    QString archiveNow(const QString& project, DistributionPlatform platform = DistributionPlatform::iOS,
                       std::optional<QString> team = kTeam)
    {
        dialogs->answerTextInput(std::move(team));
        return reportOf(QCoro::waitFor(archive(project, platform)));
    }
};

TEST_F(AppDistributionArchiveTest, TheTeamDialogAcceptsOnlyTenCharactersAndStoresThemTrimmed)
{
    const QString project = makeProject(QStringLiteral("Shop"), QStringLiteral("name: Shop\n"));
    AppDistributionSettings::developmentTeam.set(QStringLiteral("OLDTEAM123"));
    const struct {
        const char* name;
        std::optional<QString> typed;
    } refused[] = {{"cancelled", std::nullopt}, {"nine", QStringLiteral("ABCDE1234")}, {"eleven", QStringLiteral("ABCDE123456")}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archiveNow(project, DistributionPlatform::iOS, c.typed), kCancelled);
        EXPECT_EQ(AppDistributionSettings::developmentTeam.value(), QStringLiteral("OLDTEAM123"));
    }
    EXPECT_TRUE(callsOf(QStringLiteral("xcodebuild")).isEmpty());
    EXPECT_TRUE(live.isEmpty());

    scriptRun(QStringLiteral("archive"), QStringLiteral("** ARCHIVE SUCCEEDED **"));
    EXPECT_TRUE(archiveNow(project, DistributionPlatform::iOS, QStringLiteral("  ABCDE12345 \n")).startsWith(QStringLiteral("✅")));
    EXPECT_EQ(AppDistributionSettings::developmentTeam.value(), kTeam);

    const QList<ScriptedDialogs::Asked> asked = dialogs->asked(ScriptedDialogs::Kind::TextInput);
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked.first().title, QStringLiteral("Apple Developer Team"));
    EXPECT_TRUE(asked.first().message.contains(QStringLiteral("Team ID stays local to DUZIVE.")));
    EXPECT_EQ(asked.first().buttons, QStringList{QStringLiteral("Continue")});
}

TEST_F(AppDistributionArchiveTest, TheTeamDialogStartsWithTheStoredTeamElseTheEnvironments)
{
    const QByteArray savedEnvironment = qgetenv("DEVELOPMENT_TEAM");
    const struct {
        const char* name;
        QString stored;
        QByteArray environment;
        QString shown;
    } cases[] = {
        {"stored, trimmed", QStringLiteral(" STORED1234 "), "ENVTEAM123", QStringLiteral("STORED1234")},
        {"environment", QString(), "ENVTEAM123", QStringLiteral("ENVTEAM123")},
        {"none: no built-in team", QString(), "", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppDistributionSettings::developmentTeam.set(c.stored);
        qputenv("DEVELOPMENT_TEAM", c.environment);
        dialogs->clearAsked();
        EXPECT_EQ(QCoro::waitFor(promptForTeam(std::nullopt)), std::nullopt);
        ASSERT_EQ(dialogs->asked().size(), 1);
        EXPECT_EQ(dialogs->asked().first().values, QStringList{c.shown});
    }
    qputenv("DEVELOPMENT_TEAM", savedEnvironment);
}

// Names with a quote and a space reach xcodebuild as single arguments, and the run is
// published step by step.
TEST_F(AppDistributionArchiveTest, ArchivesUnderTheProjectsSchemeWithQuotedNames)
{
    const QString project = makeProject(QStringLiteral("Bob's Apps/My Shop"), QStringLiteral("name: Bob's\n"));
    scriptRun(QStringLiteral("archive"), QStringLiteral("** ARCHIVE SUCCEEDED **"));

    const QString report = archiveNow(project);

    const QString archive = project + QStringLiteral("/build/archive/Bob's-iOS.xcarchive");
    EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Archive → ") + archive + QStringLiteral("\n\n"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n\n** ARCHIVE SUCCEEDED **")));
    EXPECT_TRUE(QFileInfo(project + QStringLiteral("/build/archive")).isDir());
    const QList<QStringList> builds = callsOf(QStringLiteral("xcodebuild"));
    ASSERT_EQ(builds.size(), 1);
    EXPECT_EQ(builds.first(),
              (QStringList{QStringLiteral("-scheme"), QStringLiteral("Bob's"), QStringLiteral("-configuration"),
                           QStringLiteral("Release"), QStringLiteral("-destination"), QStringLiteral("generic/platform=iOS"),
                           QStringLiteral("-archivePath"), archive, QStringLiteral("archive"),
                           QStringLiteral("DEVELOPMENT_TEAM=") + kTeam, QStringLiteral("-allowProvisioningUpdates")}));
    EXPECT_EQ(callsOf(QStringLiteral("xcodegen")), QList<QStringList>{{QStringLiteral("generate")}});
    EXPECT_EQ(live, (QStringList{QStringLiteral("Archive | Prepared project via xcodegen"),
                                 QStringLiteral("Archive | Archiving Bob's for iOS…"),
                                 QStringLiteral("Archive | ✅ Archive succeeded")}));
}

TEST_F(AppDistributionArchiveTest, AProjectNamedAppArchivesUnderThePlatformsFallbackScheme)
{
    const QString project = makeProject(QStringLiteral("Plain"), QStringLiteral("name: App\n"));
    scriptRun(QStringLiteral("archive"), QStringLiteral("** ARCHIVE SUCCEEDED **"));
    AppDistributionSettings::iosFallbackScheme.set(QStringLiteral("PhoneSample"));
    EXPECT_TRUE(archiveNow(project, DistributionPlatform::iOS)
                    .startsWith(QStringLiteral("✅ Archive → ") + project + QStringLiteral("/build/archive/PhoneSample-iOS.xcarchive")));
    EXPECT_TRUE(archiveNow(project, DistributionPlatform::macOS)
                    .startsWith(QStringLiteral("✅ Archive → ") + project
                                + QStringLiteral("/build/archive/VirovedAruzaz-macOS.xcarchive")));
    EXPECT_EQ(callsOf(QStringLiteral("xcodebuild")).at(1).at(5), QStringLiteral("generic/platform=macOS"));
}

// Only xcodebuild's success line or an archive written by this run counts.
TEST_F(AppDistributionArchiveTest, AnArchiveLeftByAnEarlierRunIsNoSuccess)
{
    const QString project = makeProject(QStringLiteral("Shop"), QStringLiteral("name: Shop\n"));
    const QString archive = project + QStringLiteral("/build/archive/Shop-iOS.xcarchive");
    QDir().mkpath(archive);
    const utimbuf lastWeek{::time(nullptr) - 7 * 24 * 3600, ::time(nullptr) - 7 * 24 * 3600};
    ASSERT_EQ(::utime(QFile::encodeName(archive).constData(), &lastWeek), 0);

    scriptRun(QStringLiteral("archive"), QStringLiteral("error: no such module"), 65);
    EXPECT_TRUE(archiveNow(project).startsWith(QStringLiteral("❌ Archive failed\n\n")));

    scriptRun(QStringLiteral("archive"), QStringLiteral("Touching Shop.app"), 0, true);
    EXPECT_TRUE(archiveNow(project).startsWith(QStringLiteral("✅ Archive → ") + archive));
}

TEST_F(AppDistributionArchiveTest, OnlyASigningFailureRepairsSigningAndOnlyOnce)
{
    const struct {
        const char* name;
        QString output;
        bool repairs;
    } cases[] = {
        {"provisioning, any case", QStringLiteral("error: No PROVISIONING Profile matches"), true},
        {"signing", QStringLiteral("error: Signing for \"Shop\" requires a development team."), true},
        {"other", QStringLiteral("error: cannot find 'Foo' in scope"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString project = makeProject(QString::fromLatin1(c.name), QStringLiteral("name: Shop\n"));
        const QByteArray yml = "name: Shop\n";
        scriptRun(QStringLiteral("archive"), c.output, 65);
        live.clear();
        const qsizetype buildsBefore = callsOf(QStringLiteral("xcodebuild")).size();

        const QString report = archiveNow(project);

        EXPECT_EQ(callsOf(QStringLiteral("xcodebuild")).size(), buildsBefore + 1);
        EXPECT_TRUE(report.startsWith(QStringLiteral("❌ Archive failed\n\nERRORS (1):\n") + c.output)) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Signing guidance:\n1) Confirm Team ID ABCDE12345 is valid in Apple Developer.\n")));
        QFile written(project + QStringLiteral("/project.yml"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray after = written.readAll();
        if (c.repairs) {
            EXPECT_TRUE(after.contains("DEVELOPMENT_TEAM: \"ABCDE12345\""));
            EXPECT_TRUE(report.contains(QStringLiteral("\nAuto-fix attempt: ✅ Signing fix applied — ")));
            EXPECT_EQ(live, (QStringList{QStringLiteral("Archive | Prepared project via xcodegen"),
                                         QStringLiteral("Archive | Archiving Shop for iOS…"),
                                         QStringLiteral("Signing | ⚠️ Signing issue — attempted fix"),
                                         QStringLiteral("Archive | ❌ Archive failed")}));
        } else {
            EXPECT_EQ(after, yml);
            EXPECT_FALSE(report.contains(QStringLiteral("Auto-fix attempt: ")));
            EXPECT_EQ(live.size(), 3);
        }
    }
}

// As on a machine without Xcode: the commands run and fail, and the failure is told.
TEST_F(AppDistributionArchiveTest, WithoutTheXcodeToolsTheArchiveFailsWithGuidance)
{
    for (const char* program : {"xcodebuild", "xcodegen", "xcrun"})
        tools.remove(QLatin1String(program));
    const QString project = makeProject(QStringLiteral("Shop"), QStringLiteral("name: Shop\n"));

    const QString report = archiveNow(project, DistributionPlatform::macOS);

    EXPECT_TRUE(report.startsWith(QStringLiteral("❌ Archive failed\n\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\n\nSigning guidance:\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("3) Open the project once in Xcode and accept any signing prompts.")));
    // A missing xcodegen prepared nothing.
    EXPECT_EQ(live, (QStringList{QStringLiteral("Archive | Archiving Shop for macOS…"),
                                 QStringLiteral("Archive | ❌ Archive failed")}));
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("/build/archive/Shop-macOS.xcarchive")));
}

TEST(AppDistributionSigningGuidance, AddsTheDetectedProblemAndTheRepairNote)
{
    const QString base = QStringLiteral(
        "Signing guidance:\n1) Confirm Team ID T is valid in Apple Developer.\n"
        "2) Check local signing identities: `security find-identity -p codesigning -v`.\n"
        "3) Open the project once in Xcode and accept any signing prompts.");
    EXPECT_EQ(signingGuidance({QString(), false}, QStringLiteral("T"), QString()), base);
    EXPECT_EQ(signingGuidance({QString(), true}, QStringLiteral("T"), QStringLiteral("done")),
              base + QStringLiteral("\nDetected signing/provisioning errors in archive output.\nAuto-fix attempt: done"));
}

} // namespace
