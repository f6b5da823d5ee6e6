#include "platform/Desktop.h"
#include "platform/DeviceIdentity.h"
#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class DesktopTest : public TestHomeFixture {};

TEST_F(DesktopTest, OpenTargetsAreUrlsOrAbsolutePaths)
{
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
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + savedPath);

    EXPECT_TRUE(Desktop::open(QStringLiteral("https://example.com/x y;rm -rf /")));
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("https://example.com/x y;rm -rf /|"));

    EXPECT_FALSE(Desktop::open(QString()));
    qputenv("PATH", savedPath);
}

TEST_F(DesktopTest, MachineIdComesFromTheFileElseTheHostName)
{
    const QString idFile = testHome.path(QStringLiteral("machine-id"));
    QFile file(idFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789abcdef\n");
    file.close();
    EXPECT_EQ(DeviceIdentity::machineIdFrom(idFile, QStringLiteral("host")), QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(DeviceIdentity::machineIdFrom(testHome.path(QStringLiteral("missing")), QStringLiteral("host")),
              QStringLiteral("host"));
    EXPECT_FALSE(DeviceIdentity::machineId().isEmpty());
}

} // namespace
