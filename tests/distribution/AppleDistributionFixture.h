#pragma once

#include "platform/NotificationHub.h"
#include "platform/SecretCache.h"
#include "platform/SecretStore.h"
#include "platform/Shell.h"
#include "services/xcode/XcodeArchiveToolsProvider.h"
#include "services/distribution/AppStoreConnectKeyPrompts.h"
#include "services/distribution/DistributionNotifications.h"
#include "services/distribution/XcodeArchiveTools.h"
#include "services/tools/ToolResult.h"
#include "support/EventLoopWait.h"
#include "support/FakeBuildTools.h"
#include "support/ScopedService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// An Apple project folder with scripted Xcode tools on PATH, scripted dialogs, the file
// secret store in a home of its own and a recorder of the distribution's progress lines.
//
// The scripted xcodebuild plays both of its runs from files the test writes: for an
// archive ("archive") and an export ("export") it prints <mode>.out, exits with
// <mode>.status (0 without one) and, when <mode>.make exists, creates the folder it was
// given (-archivePath / -exportPath) anew; an export also creates every file named in
// export.make there.
class AppleDistributionFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        SecretStore::install(SecretStore::makeFileStore(testHome.path(QStringLiteral("secrets.json"))));
        AppDistributionService::hasOfferedAPIKeyPromptThisLaunch = false;
        QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, &recorder,
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == QLatin1String(DistributionNotifications::duziveDistributionLog))
                                 live << info.value(QStringLiteral("title")).toString() + QStringLiteral(" | ")
                                         + info.value(QStringLiteral("detail")).toString();
                         });
        QDir().mkpath(script(QString()));
        tools.scriptShell(QStringLiteral("xcodebuild"), xcodebuildBody());
        tools.script(QStringLiteral("xcodegen"), QStringLiteral("Created project at Shop.xcodeproj"), 0);
    }

    // The report's text; every report's ok must agree with the mark it opens with, since
    // the toolbar shows the failure state from ok alone.
    static QString reportOf(const ToolResult& result)
    {
        EXPECT_EQ(result.ok, result.text.startsWith(QStringLiteral("✅"))) << result.text.toStdString();
        return result.text;
    }

    // A file of the scripted xcodebuild.
    QString script(const QString& name) const { return testHome.path(QStringLiteral("xcodebuild/")) + name; }

    void scriptRun(const QString& mode, const QString& output, int status = 0, bool writes = false,
                   const QStringList& files = {})
    {
        writeTestFile(script(mode + QStringLiteral(".out")), output.toUtf8());
        writeTestFile(script(mode + QStringLiteral(".status")), QByteArray::number(status));
        QFile::remove(script(mode + QStringLiteral(".make")));
        if (writes)
            writeTestFile(script(mode + QStringLiteral(".make")), files.join(QLatin1Char('\n')).toUtf8() + "\n");
    }

    // A project folder under the home with the given project.yml (none when empty) and
    // files (name → content).
    QString makeProject(const QString& relative, const QString& projectYml,
                        const QStringList& files = {QStringLiteral("ExportOptions.plist")})
    {
        const QString folder = testHome.path(relative);
        QDir().mkpath(folder);
        if (!projectYml.isEmpty())
            writeTestFile(folder + QStringLiteral("/project.yml"), projectYml.toUtf8());
        for (const QString& file : files)
            writeTestFile(folder + QLatin1Char('/') + file, "<plist/>\n");
        return folder;
    }

    // The recorded calls of one scripted program, each as its argument list.
    QList<QStringList> callsOf(const QString& program) const
    {
        QList<QStringList> calls;
        const QString prefix = program + QStringLiteral(": ");
        for (const QString& line : tools.calls())
            if (line.startsWith(prefix)) {
                QStringList args = line.mid(prefix.size()).split(QLatin1Char('|'));
                args.removeLast(); // the separator after the last argument
                calls << args;
            }
        return calls;
    }

    void storeKey(const AppDistributionService::AppStoreConnectAPIKey& key)
    {
        // Through the cache, as the key dialog stores it: the cache may already know there is none.
        SecretCache::shared().set(QString::fromLatin1(AppDistributionService::kAppStoreConnectKeyService),
                                  QString::fromLatin1(AppDistributionService::kAppStoreConnectKeyAccount),
                                  QString::fromUtf8(key.toJson()));
        waitUntilStored();
    }

    // The cache writes behind: a test waits for its key to reach the store before the
    // home, with the store's file, goes away.
    void waitUntilStored()
    {
        ASSERT_TRUE(processEventsUntil([] {
            return SecretStore::shared()
                .read(QString::fromLatin1(AppDistributionService::kAppStoreConnectKeyService),
                      QString::fromLatin1(AppDistributionService::kAppStoreConnectKeyAccount))
                .isFound();
        }));
    }

    ScriptedDialogs::Scope dialogs;
    FakeBuildTools tools{testHome.path(QStringLiteral("tools"))};
    ScopedService<XcodeArchiveTools> xcode{XcodeTools::makeXcodeArchiveTools()};
    QStringList live;
    QObject recorder;

private:
    QString xcodebuildBody() const
    {
        return QStringLiteral(R"SH(dir=%1
mode=archive
for a in "$@"; do [ "$a" = -exportArchive ] && mode=export; done
prev=
for a in "$@"; do
  if [ -e "$dir/$mode.make" ] && { [ "$prev" = -archivePath ] && [ $mode = archive ] || [ "$prev" = -exportPath ]; }; then
    rm -rf "$a"; mkdir -p "$a"
    if [ $mode = export ]; then while read -r f; do [ -n "$f" ] && touch "$a/$f"; done < "$dir/export.make"; fi
  fi
  prev=$a
done
cat "$dir/$mode.out" 2>/dev/null
exit "$(cat "$dir/$mode.status" 2>/dev/null || echo 0)")SH")
            .arg(Shell::quote(script(QString())));
    }
};
