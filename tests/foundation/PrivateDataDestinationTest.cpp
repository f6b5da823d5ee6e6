#include "services/foundation/PrivateDataDestination.h"

#include "services/foundation/StudioLog.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

TEST(PrivateDataDestination, AllowsHttpsThisMachineAndChosenBasesOnly)
{
    const PrivateDataDestination destination({"http://lan-server.example:8787"});
    const struct {
        QString base;
        bool allowed;
    } cases[] = {
        {"https://api.example.com", true},
        {"HTTPS://api.example.com", true},
        {"http://127.0.0.1:8787", true},
        {"http://127.9.8.7", true},
        {"http://localhost:1", true},
        {"http://[::1]:8787", true},
        {"http://lan-server.example:8787", true},
        {"http://lan-server.example:8787/", false},
        {"http://192.168.1.50:8787", false},
        {"http://10.0.0.2", false},
        {"http://127.0.0.1.example.com", false},
        {"http://lan.localhost:8787", false},
        {"http://128.0.0.1", false},
        {"ftp://127.0.0.1", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(destination.allows(c.base), c.allowed) << c.base.toStdString();
}

TEST(PrivateDataDestination, LeavesRefusedBasesOutAndLogsEachOnceWithoutItsPassword)
{
    // A component of this test only, so that no other test's refusals count.
    const QString component = QUuid::createUuid().toString();
    const QString refused = QStringLiteral("http://admin:hunter2@192.168.1.50:8787");
    const PrivateDataDestination destination({"http://chosen.example"});
    const QStringList bases{"https://cloud.example", refused, "not a url", "http://chosen.example", "http://127.0.0.1:9"};

    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(destination.allowedOf(bases, component, "the chats"),
                  QStringList({"https://cloud.example", "http://chosen.example", "http://127.0.0.1:9"}));
    }

    QStringList lines;
    for (const StudioLogEntry& entry : StudioLog::entries()) {
        if (entry.message.contains(component))
            lines << entry.level + u' ' + entry.message;
    }
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("WARN [" + component + "] Not sending the chats to http://admin:")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("192.168.1.50:8787"));
    EXPECT_FALSE(lines[0].contains("hunter2"));
}

} // namespace
