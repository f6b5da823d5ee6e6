/*
 * Checks how Desktop turns user input into a target, hands it to xdg-open and judges the outcome,
 * and where DeviceIdentity takes the raw machine id from. The handover tests write a small shell
 * script named xdg-open into the test home and put its folder first on PATH, so no real browser
 * starts. PATH belongs to the whole process, so those tests save it and put it back at the end.
 */
#include "platform/Desktop.h"
#include "platform/DeviceIdentity.h"
#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <future>
#include <gtest/gtest.h>

namespace {

class DesktopTest : public TestHomeFixture {};

TEST_F(DesktopTest, OpenTargetsAreUrlsOrAbsolutePaths)
{
    // Relative input resolves against the current directory, so this fixes the absolute path
    // expected for --help.
    QDir::setCurrent(testHome.root());
    const struct {
        const char* input;
        QString expected;
    } cases[] = {
        {"https://example.com/a?b=c", QStringLiteral("https://example.com/a?b=c")},
        {"file:///tmp/x", QStringLiteral("file:///tmp/x")},
        {"~/notes.txt", testHome.home() + QStringLiteral("/notes.txt")},
        // Never handed over as an option.
        {"--help", testHome.root() + QStringLiteral("/--help")},
        {"/abs/path", QStringLiteral("/abs/path")},
        {"  ", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Desktop::openTarget(QString::fromUtf8(c.input)), c.expected) << c.input;
}

TEST_F(DesktopTest, OpenRunsXdgOpenWithTheTarget)
{
    // A stand-in xdg-open that records its arguments.
    const QString bin = testHome.path(QStringLiteral("bin"));
    const QString record = testHome.path(QStringLiteral("opened.txt"));
    QDir().mkpath(bin);
    QFile script(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to a temporary name and then renames it, so the polling loop below cannot
    // see a half-written record. Each argument is followed by a bar, which makes argument
    // boundaries visible.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // The old PATH stays behind the new folder because the script still needs to find mv.
    qputenv("PATH", QFile::encodeName(bin) + ":" + savedPath);

    // The spaces and the semicolon must arrive as one argument; a shell in between would split the
    // target at them.
    EXPECT_TRUE(Desktop::open(QStringLiteral("https://example.com/x y;rm -rf /")));
    // A true result does not mean the script has finished, so its record is polled for, up to five
    // seconds.
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("https://example.com/x y;rm -rf /|"));

    EXPECT_FALSE(Desktop::open(QString()));
    qputenv("PATH", savedPath);
}

TEST_F(DesktopTest, AHandoverCountsOnlyWhenXdgOpenDidNotFail)
{
    const QString bin = testHome.path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + savedPath);
    // Each row is the script's body with the expected verdict. Statuses 3 and 4 get their own
    // explanation, while status 1 stands for the plain message.
    const struct {
        const char* xdgOpen;
        bool opened;
        QString error;
    } cases[] = {
        {"exit 0", true, {}},
        // A browser started in the foreground keeps xdg-open running: it took the page.
        {"sleep 3", true, {}},
        {"exit 3", false, QStringLiteral("no browser is set up (xdg-open ended with status 3)")},
        {"exit 4", false, QStringLiteral("its browser did not open the page (xdg-open ended with status 4)")},
        {"exit 1", false, QStringLiteral("xdg-open ended with status 1")},
    };
    for (const auto& c : cases) {
        // A new file each time: the shell of a still running one reads on from its file.
        QFile::remove(bin + QStringLiteral("/xdg-open"));
        QFile script(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + c.xdgOpen + "\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // Runs the call on another thread and waits for it with get. The limit is 500 ms, so the
        // script sleeping for three seconds is still running when the limit passes and counts as
        // opened.
        const Desktop::Handover handover = std::async(std::launch::async, [] {
                                               return Desktop::openAndConfirm(QStringLiteral("http://127.0.0.1:9/x"),
                                                                              std::chrono::milliseconds(500));
                                           }).get();
        EXPECT_EQ(handover.opened, c.opened) << c.xdgOpen;
        EXPECT_EQ(handover.error, c.error) << c.xdgOpen;
    }
    qputenv("PATH", savedPath);
}

TEST_F(DesktopTest, MachineIdComesFromTheFileElseTheHostName)
{
    const QString idFile = testHome.path(QStringLiteral("machine-id"));
    QFile file(idFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The newline must not become part of the id.
    file.write("0123456789abcdef\n");
    file.close();
    EXPECT_EQ(DeviceIdentity::machineIdFrom(idFile, QStringLiteral("host")), QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(DeviceIdentity::machineIdFrom(testHome.path(QStringLiteral("missing")), QStringLiteral("host")),
              QStringLiteral("host"));
    // The value depends on the machine running the test, so only its presence is checked.
    EXPECT_FALSE(DeviceIdentity::machineId().isEmpty());
}

} // namespace
