#include "platform/DeviceIdentity.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(DeviceIdentity, AStableKeyedHashInUuidForm)
{
    const QString id = DeviceIdentity::machineId();
    EXPECT_EQ(id, DeviceIdentity::machineId());
    EXPECT_TRUE(QRegularExpression("\\A[0-9A-F]{8}-[0-9A-F]{4}-8[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\z")
                    .match(id)
                    .hasMatch())
        << id.toStdString();

    // The raw machine-id never leaves as it is, nor as a plain digest of it.
    const QString raw = DeviceIdentity::machineIdFrom("/etc/machine-id", "host");
    EXPECT_FALSE(id.contains(raw, Qt::CaseInsensitive));
    EXPECT_EQ(id, DeviceIdentity::machineIdFor(raw));
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(raw.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_FALSE(sha.startsWith(id.left(8), Qt::CaseInsensitive));

    // Different sources, different identifiers; the host-name fallback is hashed alike.
    EXPECT_NE(DeviceIdentity::machineIdFor("host-a"), DeviceIdentity::machineIdFor("host-b"));
    EXPECT_EQ(DeviceIdentity::machineIdFor("host-a"), DeviceIdentity::machineIdFor("host-a"));
}

} // namespace
