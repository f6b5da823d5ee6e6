#include "platform/DateCodec.h"
#include "services/resources/ResourceSettings.h"
#include "services/resources/StabilityLogStore.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using StabilityLogStore::Entry;

class StabilityLogStoreTest : public TestHomeFixture {
protected:
    static Entry entry(const QString& pressure, int age)
    {
        return Entry{QStringLiteral("kind"), QStringLiteral("entry %1").arg(age), pressure,
                     QDateTime::fromSecsSinceEpoch(1'700'000'000 - age, Qt::UTC)};
    }
    static void writeLog(const QList<Entry>& entries)
    {
        ASSERT_TRUE(writeTestFile(StabilityLogStore::filePath(), StabilityLogStore::encode(entries)));
    }
    static QByteArray fileBytes()
    {
        QFile file(StabilityLogStore::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TestClock::Scope clock;
};

TEST_F(StabilityLogStoreTest, FirstRecordCreatesTheFileInItsCompactForm)
{
    EXPECT_FALSE(StabilityLogStore::shouldPreferRemoteOffload(QStringLiteral("deploy the website")));
    StabilityLogStore::record(QStringLiteral("offload_confirmed"), QStringLiteral("user confirmed remote offload"),
                              QStringLiteral("normal"));
    const double seconds = DateCodec::toReferenceSeconds(clock.clock().now());
    EXPECT_EQ(fileBytes(), QStringLiteral("[{\"kind\":\"offload_confirmed\",\"detail\":\"user confirmed remote offload\","
                                          "\"memoryPressure\":\"normal\",\"recordedAt\":%1}]")
                               .arg(qint64(seconds))
                               .toUtf8());
    EXPECT_EQ(fileMode(StabilityLogStore::filePath()), 0600);

    // Slashes are written escaped and read back whole.
    StabilityLogStore::record(QStringLiteral("linux_swap_applied"), QStringLiteral("/var/tmp \"x\""),
                              QStringLiteral("critical"));
    EXPECT_TRUE(fileBytes().startsWith(R"([{"kind":"linux_swap_applied","detail":"\/var\/tmp \"x\"")"));
    const QList<Entry> entries = StabilityLogStore::load();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].detail, QStringLiteral("/var/tmp \"x\""));
    EXPECT_EQ(entries[0].recordedAt, clock.clock().now());
    EXPECT_EQ(entries[1].kind, QStringLiteral("offload_confirmed"));
}

TEST_F(StabilityLogStoreTest, KeepsTheNewestEighty)
{
    QList<Entry> full;
    for (int i = 0; i < StabilityLogStore::kMaxEntries; ++i)
        full.append(entry(QStringLiteral("normal"), i));
    writeLog(full);
    StabilityLogStore::record(QStringLiteral("memory_critical"), QStringLiteral("new"), QStringLiteral("critical"));
    const QList<Entry> entries = StabilityLogStore::load();
    ASSERT_EQ(entries.size(), StabilityLogStore::kMaxEntries);
    EXPECT_EQ(entries.first().detail, QStringLiteral("new"));
    EXPECT_EQ(entries.last().detail, QStringLiteral("entry 78"));
}

TEST_F(StabilityLogStoreTest, PressureAmongTheTwelveNewestSteersHeavyRequests)
{
    struct Case {
        QList<int> pressuredPositions;
        QString pressure;
        bool expected;
    };
    const Case cases[] = {
        {{5}, QStringLiteral("warning"), false},
        {{0, 11}, QStringLiteral("warning"), true},
        {{3, 4}, QStringLiteral("critical"), true},
        {{12, 13}, QStringLiteral("critical"), false}, // older than the window
        {{0, 1}, QStringLiteral("Critical"), false},   // case matters
    };
    for (const Case& c : cases) {
        QList<Entry> entries;
        for (int i = 0; i < 20; ++i)
            entries.append(entry(c.pressuredPositions.contains(i) ? c.pressure : QStringLiteral("normal"), i));
        writeLog(entries);
        EXPECT_EQ(StabilityLogStore::shouldPreferRemoteOffload(QStringLiteral("Deploy my site")), c.expected)
            << c.pressure.toStdString() << " at " << c.pressuredPositions.first();
    }
    // "build" is not one of this list's words, whatever the log says.
    EXPECT_FALSE(StabilityLogStore::shouldPreferRemoteOffload(QStringLiteral("build it")));
}

TEST_F(StabilityLogStoreTest, ConsentAnswersYesForAnyRequest)
{
    ResourceSettings::preferRemoteOffload.set(true);
    EXPECT_TRUE(StabilityLogStore::shouldPreferRemoteOffload(QStringLiteral("hello")));
}

TEST_F(StabilityLogStoreTest, AnUndecodableEntryEmptiesTheListAndTheFileIsSetAsideBeforeTheNextRecord)
{
    const QByteArray damaged = R"([{"kind":"a","detail":"b","memoryPressure":"warning"}])";
    ASSERT_TRUE(writeTestFile(StabilityLogStore::filePath(), damaged));
    EXPECT_TRUE(StabilityLogStore::load().isEmpty());

    StabilityLogStore::record(QStringLiteral("offload_hint"), QStringLiteral("x"), QStringLiteral("warning"));
    ASSERT_EQ(StabilityLogStore::load().size(), 1);
    const QStringList aside = QDir(QFileInfo(StabilityLogStore::filePath()).path())
                                  .entryList({QStringLiteral("stability-log.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(StabilityLogStore::filePath()).path() + QLatin1Char('/') + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
}

} // namespace
