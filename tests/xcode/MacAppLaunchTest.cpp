/*
 * Checks how a built Mac app is found below DerivedData and which refusals launchMacApp gives
 * before it opens anything. The helpers build small fake bundles and projects inside the test
 * home, so no real build is needed. The lookup tests depend on a bundle's folder, its name and
 * whether its file may be executed; the launch tests go through the refusals in turn, from a
 * missing folder to a missing app.
 */
#include "tools/ToolLayerFixture.h"

#include "services/xcode/MacAppLaunch.h"
#include "services/tools/XcodeProjectNames.h"

#include <QDir>
#include <QFile>

namespace {

class MacAppLaunchTest : public ToolLayerFixture {
protected:
    QString derivedData() const { return testHome.home() + QStringLiteral("/Library/Developer/Xcode/DerivedData"); }

    // A bundle below DerivedData; with `executable` its Contents/MacOS holds a runnable file.
    QString bundle(const QString& relativeFolder, const QString& name, bool executable = true)
    {
        // For example "Notes-a/Build/Products/Release" and "Notes Pro" end in Release/Notes
        // Pro.app, with the program at Contents/MacOS/Notes Pro.
        const QString path = derivedData() + QLatin1Char('/') + relativeFolder + QLatin1Char('/') + name + QStringLiteral(".app");
        QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
        QFile file(path + QStringLiteral("/Contents/MacOS/") + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // Without this the file exists but has no execute permission, so the false case tests the
        // permission and not a missing file.
        if (executable)
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QString project(const QString& name, int swiftFiles)
    {
        const QString dir = testHome.home() + QStringLiteral("/DUZIVE/Projects/") + name;
        QDir().mkpath(dir + QStringLiteral("/Sources"));
        QFile yml(dir + QStringLiteral("/project.yml"));
        EXPECT_TRUE(yml.open(QIODevice::WriteOnly));
        yml.write("name: " + name.toUtf8() + "\n");
        // The number of sources decides how launchMacApp sees the project: below, two are refused
        // as a placeholder, while three get as far as the search for the app.
        for (int i = 0; i < swiftFiles; ++i) {
            QFile source(dir + QStringLiteral("/Sources/File%1.swift").arg(i));
            EXPECT_TRUE(source.open(QIODevice::WriteOnly));
            source.write("struct Real {}\n");
        }
        return dir;
    }
};

} // namespace

TEST_F(MacAppLaunchTest, FindsTheFirstRunnableBundleOfAName)
{
    bundle(QStringLiteral("Notes-a/Index.noindex/Build/Products/Release"), QStringLiteral("Notes"));
    EXPECT_EQ(ToolExecutor::findBuiltApp({QStringLiteral("Notes")}), QString()); // the index copy is never used

    // The folder is a normal product folder; only the missing execute permission rules this bundle
    // out.
    bundle(QStringLiteral("Notes-a/Build/Products/Debug"), QStringLiteral("Stale"), false);
    EXPECT_EQ(ToolExecutor::findBuiltApp({QStringLiteral("Stale")}), QString());

    const QString product = bundle(QStringLiteral("Notes-a/Build/Products/Release"), QStringLiteral("Notes Pro"));
    // "Notes" exists only as the index copy, so the match has to come from "Notes Pro".
    EXPECT_EQ(ToolExecutor::findBuiltApp({QStringLiteral("Notes Pro"), QStringLiteral("Notes")}), product);
    // An empty name is passed over and the search goes on with the next one.
    EXPECT_EQ(ToolExecutor::findBuiltApp({QString(), QStringLiteral("Notes Pro")}), product);

    // Both kinds of quote and a space in one name: it must be matched literally, which fails if
    // the name is pasted unescaped into a command or pattern.
    const QString quoted = bundle(QStringLiteral("Q-b/Build/Products/Debug"), QStringLiteral("It's \"x\""));
    EXPECT_EQ(ToolExecutor::findBuiltApp({QStringLiteral("It's \"x\"")}), quoted);
    EXPECT_EQ(ToolExecutor::findBuiltApp({}), QString());
}

TEST_F(MacAppLaunchTest, ExecutableTest)
{
    EXPECT_TRUE(ToolExecutor::appHasExecutable(bundle(QStringLiteral("A/Build/Products/Release"), QStringLiteral("A"))));
    EXPECT_FALSE(ToolExecutor::appHasExecutable(bundle(QStringLiteral("B/Build/Products/Release"), QStringLiteral("B"), false)));
    // A path that does not exist gives false, just like a bundle without a runnable file.
    EXPECT_FALSE(ToolExecutor::appHasExecutable(testHome.path(QStringLiteral("nothing.app"))));
}

TEST_F(MacAppLaunchTest, RefusalsBeforeAnythingOpens)
{
    // This folder is never created, so the first refusal is reached, and it repeats the path as
    // given.
    const QString missing = testHome.home() + QStringLiteral("/elsewhere/Gone");
    EXPECT_EQ(ToolExecutor::launchMacApp(missing).text, QStringLiteral("Error: project folder missing — ") + missing);

    const QString shell = project(QStringLiteral("Shell"), 2);
    EXPECT_EQ(ToolExecutor::launchMacApp(shell).text,
              QStringLiteral("Error: placeholder shell only — AI must write Swift sources first (write_file / edit_file), "
                             "then launch_mac_app again.\nProject: ")
                  + shell);

    // No bundle and no Xcode on this machine: the one Release build fails, nothing opens.
    const QString real = project(QStringLiteral("Notes"), 3);
    // The folder exists and three sources pass the placeholder check, so the refusal is now about
    // the app, named Notes after the project.
    EXPECT_EQ(ToolExecutor::launchMacApp(real).text,
              QStringLiteral("Error: built .app not found for Notes. Run build_project first, then launch_mac_app."));
}
