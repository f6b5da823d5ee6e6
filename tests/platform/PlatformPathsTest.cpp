/*
 * Checks where the application's folders are placed and how programs are looked up, inside a test
 * home instead of the user's own. The folder tests change XDG variables or write a user-dirs file
 * and compare the resulting paths. The lookup tests lay out small files and folders, point PATH at
 * them and check which one is chosen.
 */
#include "platform/PlatformPaths.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class PlatformPathsTest : public TestHomeFixture {};

TEST_F(PlatformPathsTest, FoldersFollowTheXdgVariablesAndAskingCreatesNothing)
{
    EXPECT_EQ(PlatformPaths::home(), testHome.home());
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {PlatformPaths::applicationSupport(), testHome.dataHome() + QStringLiteral("/DUZIVE")},
        {PlatformPaths::config(), testHome.configHome() + QStringLiteral("/DUZIVE")},
        {PlatformPaths::state(), testHome.stateHome() + QStringLiteral("/DUZIVE")},
        {PlatformPaths::logs(), testHome.stateHome() + QStringLiteral("/DUZIVE/Logs")},
        {PlatformPaths::documents(), testHome.home() + QStringLiteral("/Documents")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, c.expected);
        // All the paths were asked for while the table was built, so a folder made by any of those
        // calls would show up here.
        EXPECT_FALSE(QFileInfo::exists(c.path)) << c.path.toStdString();
    }
}

TEST_F(PlatformPathsTest, UnsetOrRelativeVariablesFallBackToTheHomeDefaults)
{
    qunsetenv("XDG_DATA_HOME");
    // The XDG rules call a relative path invalid, so this value must count as unset: logs land
    // under .local/state in the home, not under relative/state.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(PlatformPaths::applicationSupport(), testHome.home() + QStringLiteral("/.local/share/DUZIVE"));
    EXPECT_EQ(PlatformPaths::logs(), testHome.home() + QStringLiteral("/.local/state/DUZIVE/Logs"));
    // Read on every call: a change is seen at once.
    qputenv("XDG_DATA_HOME", QFile::encodeName(testHome.path(QStringLiteral("moved"))));
    EXPECT_EQ(PlatformPaths::applicationSupport(), testHome.path(QStringLiteral("moved/DUZIVE")));
}

TEST_F(PlatformPathsTest, DocumentsComeFromUserDirs)
{
    QFile dirs(testHome.configHome() + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("# written by xdg-user-dirs-update\n"
               "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n");
    dirs.close();
    // The value is taken from the documents line, past a comment and another folder's line, and
    // its $HOME is replaced by the test home.
    EXPECT_EQ(PlatformPaths::documents(), testHome.home() + QStringLiteral("/Papiers"));
}

// The tilde counts only when it is the whole first part of the path: "~/Projects/app" expands, but
// "~other/x" and "/abs/~/x" stay as given.
TEST_F(PlatformPathsTest, ExpandsALeadingTildeOnly)
{
    const QString home = testHome.home();
    const struct {
        const char* input;
        QString expected;
    } cases[] = {
        {"~", home},
        {"~/Projects/app", home + QStringLiteral("/Projects/app")},
        {"~other/x", QStringLiteral("~other/x")},
        {"/abs/~/x", QStringLiteral("/abs/~/x")},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformPaths::expandTilde(QString::fromUtf8(c.input)), c.expected) << c.input;
}

class ExecutablesTest : public TestHomeFixture {
protected:
    // PATH belongs to the whole process, so a test's value would otherwise leak into later tests.
    void SetUp() override { m_savedPath = qgetenv("PATH"); }
    void TearDown() override { qputenv("PATH", m_savedPath); }

    QString makeFile(const QString& relative, bool executable)
    {
        const QString path = testHome.path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // The executable case adds the owner's execute bit to the permissions the file already
        // has; the other case sets exactly owner read and write, which leaves no execute bit.
        QFile::setPermissions(path, executable ? QFile::permissions(path) | QFileDevice::ExeOwner
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

private:
    QByteArray m_savedPath;
};

TEST_F(ExecutablesTest, FindsTheFirstExecutableOnPath)
{
    makeFile(QStringLiteral("one/tool"), false);
    const QString second = makeFile(QStringLiteral("two/tool"), true);
    makeFile(QStringLiteral("three/tool"), true);
    // A folder usually carries execute bits too, so a lookup that tested permissions alone would
    // stop at this one.
    QDir().mkpath(testHome.path(QStringLiteral("dir/tool")));
    // The search passes a folder named tool, a file that cannot be executed and an empty entry
    // before it reaches two/tool; three/tool shows that the first match wins.
    qputenv("PATH", QFile::encodeName(testHome.path(QStringLiteral("dir")) + QLatin1Char(':') +
                                      testHome.path(QStringLiteral("one")) + QStringLiteral("::") +
                                      testHome.path(QStringLiteral("two")) + QLatin1Char(':') +
                                      testHome.path(QStringLiteral("three"))));
    EXPECT_EQ(Executables::find(QStringLiteral("tool")), second);
    EXPECT_EQ(Executables::find(QStringLiteral("no-such-tool-duzive")), QString());
    EXPECT_EQ(Executables::find(QString()), QString());
}

TEST_F(ExecutablesTest, IgnoresRelativePathEntriesAndTakesExplicitPaths)
{
    const QString tool = makeFile(QStringLiteral("rel/tool-duzive"), true);
    QDir::setCurrent(testHome.root());
    // From the current folder, rel/tool-duzive does exist, so an empty result shows that the
    // relative entry was skipped.
    qputenv("PATH", "rel");
    EXPECT_EQ(Executables::find(QStringLiteral("tool-duzive")), QString());
    EXPECT_EQ(Executables::find(tool), tool);
}

} // namespace
