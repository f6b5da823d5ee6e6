#include "platform/Desktop.h"
#include "support/EventLoopWait.h"
#include "support/FakeOpeners.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A file manager on the bus: records each ShowItems call and answers it.
class FileManagerStandIn final : public QDBusVirtualObject {
public:
    // The arguments of each accepted call, in order of arrival.
    QList<QVariantList> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false tells Qt that the message was not handled here.
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1")
            || message.member() != QLatin1String("ShowItems"))
            return false;
        calls.append(message.arguments());
        connection.send(message.createReply());
        return true;
    }
};

// A private session bus for this test program, with no services to start on demand.
class PrivateBus {
public:
    explicit PrivateBus(const QString& folder)
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                      "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                           .arg(folder)
                           .toUtf8());
        // Closing writes out buffered data, so the daemon finds the whole configuration when it
        // starts.
        file.close();
        // With --nofork the daemon stays the direct child of m_daemon, so the kill in the
        // destructor reaches it. With --print-address it writes its address to standard output,
        // where the next step reads it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // Stays empty if the daemon prints nothing within ten seconds; the test asserts on that.
    QString address;

private:
    QProcess m_daemon;
};

TEST(DesktopRevealTest, ShowsTheItemInTheFileManagerElseOpensItsFolder)
{
    TestHome home;
    const QString folder = home.path(QStringLiteral("Reports"));
    const QString file = folder + QStringLiteral("/q3 summary.txt");
    QDir().mkpath(folder);
    QFile(file).open(QIODevice::WriteOnly);
    FakeOpeners openers(home.path(QStringLiteral("openers")));
    PrivateBus bus(home.root());
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    // The application's session bus is this one (read on the first use of the bus).
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());

    // Nobody serves the file manager's name: its folder opens instead.
    Desktop::reveal(file);
    ASSERT_TRUE(processEventsUntil([&] { return !openers.calls().isEmpty(); }));
    // The recorder writes the opener's name, then the argument closed by a bar, so this also shows
    // that the folder was the only argument.
    EXPECT_EQ(openers.calls(), QStringList{QStringLiteral("xdg-open: ") + folder + u'|'});

    FileManagerStandIn standIn;
    // A second, named connection to the same daemon, so the call travels over the bus as it would
    // between two programs.
    QDBusConnection fileManager = QDBusConnection::connectToBus(bus.address, QStringLiteral("file-manager"));
    // The object is registered before the name, so a caller that can see the name also finds the
    // object.
    ASSERT_TRUE(fileManager.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn));
    ASSERT_TRUE(fileManager.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    Desktop::reveal(file);
    ASSERT_TRUE(processEventsUntil([&] { return !standIn.calls.isEmpty(); }));
    const QVariantList arguments = standIn.calls.first();
    ASSERT_EQ(arguments.size(), 2);
    // The file name holds a space, which the fully encoded URL carries as %20.
    EXPECT_EQ(arguments.at(0).toStringList(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    // The file manager answered: nothing else was opened. A second call makes sure the
    // first answer has been handled.
    Desktop::reveal(file);
    ASSERT_TRUE(processEventsUntil([&] { return standIn.calls.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(openers.calls().size(), 1);

    fileManager.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
