#include "services/foundation/TaskAuditLog.h"

#include "support/TestClock.h"
#include "support/TestHome.h"
#include "platform/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QtConcurrent/QtConcurrent>
#include <gtest/gtest.h>
#include <numeric>

namespace {

class TaskAuditLogTest : public TestHomeFixture {
protected:
    QByteArray fileBytes() const
    {
        QFile file(TaskAuditLog::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void appendRaw(const QByteArray& bytes) const
    {
        QFile file(TaskAuditLog::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(bytes);
    }

    TestClock::Scope clockScope;
};

TEST_F(TaskAuditLogTest, FirstRecordCreatesTheFileWithOneRedactedLine)
{
    QDir(PlatformPaths::logs()).removeRecursively();
    clockScope.clock().setNow(QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07.250Z"), Qt::ISODateWithMs));

    TaskAuditLog::record(QStringLiteral("write_file password=x"),
                         QStringLiteral("wrote config, password is hunter2"), std::nullopt, true);

    EXPECT_EQ(TaskAuditLog::filePath(), testHome.stateHome() + QStringLiteral("/DUZIVE/Logs/audit.jsonl"));
    const QByteArray bytes = fileBytes();
    ASSERT_TRUE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes.count('\n'), 1);
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(json.value(QStringLiteral("detail")).toString(),
              QStringLiteral("wrote config, [SECRET_REDACTED]"));
    EXPECT_EQ(json.value(QStringLiteral("action")).toString(), QStringLiteral("write_file password=x"));
    EXPECT_FALSE(json.contains(QStringLiteral("projectPath")));
    EXPECT_DOUBLE_EQ(json.value(QStringLiteral("timestamp")).toDouble(), 762757567.25);
    const QString id = json.value(QStringLiteral("id")).toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());

    const QList<TaskAuditLog::Entry> entries = TaskAuditLog::recent(25);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].projectPath, std::nullopt);
    EXPECT_TRUE(entries[0].success);
    EXPECT_EQ(entries[0].timestamp, clockScope.clock().now());
}

TEST_F(TaskAuditLogTest, RecentSkipsDamagedLinesAndReturnsNewestFirst)
{
    TaskAuditLog::record(QStringLiteral("copy"), QStringLiteral("a to b"), QStringLiteral("/p/one"), true);
    appendRaw("{\"id\": \"not closed\n");
    appendRaw("\xff\xfe garbage that is no UTF-8\n");
    appendRaw("{\"id\":\"0E5C1D2A-6F3B-4C1E-9A77-3D2B1C0A9F88\",\"timestamp\":1,\"action\":\"x\"}\n");
    TaskAuditLog::record(QStringLiteral("move"), QStringLiteral("b to c"), std::nullopt, false);

    const QList<TaskAuditLog::Entry> entries = TaskAuditLog::recent(25);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].action, QStringLiteral("move"));
    EXPECT_FALSE(entries[0].success);
    EXPECT_EQ(entries[1].action, QStringLiteral("copy"));
    EXPECT_EQ(entries[1].projectPath, QStringLiteral("/p/one"));
    EXPECT_EQ(entries[1].detail, QStringLiteral("a to b"));
}

TEST_F(TaskAuditLogTest, RecentKeepsTheNewestLinesAndCountsDamagedOnesAgainstTheLimit)
{
    for (int i = 0; i < 30; ++i)
        TaskAuditLog::record(QStringLiteral("step %1").arg(i), QString(), std::nullopt, true);
    QList<TaskAuditLog::Entry> entries = TaskAuditLog::recent(25);
    ASSERT_EQ(entries.size(), 25);
    EXPECT_EQ(entries.first().action, QStringLiteral("step 29"));
    EXPECT_EQ(entries.last().action, QStringLiteral("step 5"));

    appendRaw("{\"truncated\n");
    entries = TaskAuditLog::recent(25);
    ASSERT_EQ(entries.size(), 24);
    EXPECT_EQ(entries.first().action, QStringLiteral("step 29"));

    EXPECT_TRUE(TaskAuditLog::recent(0).isEmpty());
}

TEST_F(TaskAuditLogTest, ALineCutOffEarlierDoesNotSwallowTheNextEntry)
{
    TaskAuditLog::record(QStringLiteral("first"), QString(), std::nullopt, true);
    appendRaw("{\"id\":\"cut off mid-wri");
    TaskAuditLog::record(QStringLiteral("second"), QString(), std::nullopt, true);

    const QList<TaskAuditLog::Entry> entries = TaskAuditLog::recent(10);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].action, QStringLiteral("second"));
}

TEST_F(TaskAuditLogTest, MissingFileGivesNoEntriesAndTheEmptySummary)
{
    QFile::remove(TaskAuditLog::filePath());
    EXPECT_TRUE(TaskAuditLog::recent(25).isEmpty());
    EXPECT_EQ(TaskAuditLog::formatSummary(25), QStringLiteral("No audit log entries yet."));
}

TEST_F(TaskAuditLogTest, SummaryListsEntriesNewestFirstWithDetailCutAt80Characters)
{
    TestClock& clock = clockScope.clock();
    clock.setNow(QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07.900Z"), Qt::ISODateWithMs));
    TaskAuditLog::record(QStringLiteral("backup_restore"), QString(200, QLatin1Char('d')),
                         std::nullopt, true);
    clock.advance(std::chrono::seconds(61));
    TaskAuditLog::record(QStringLiteral("silent_fix"), QStringLiteral("e\u0301 fixed"), std::nullopt, false);
    clock.advance(std::chrono::hours(1));
    TaskAuditLog::record(QStringLiteral("copy"), QStringLiteral("token: abc"), QStringLiteral("/p"), true);

    const QString expected = QStringLiteral("**Task audit log** (last 3 actions):\n"
                                            "\u2713 `2025-03-04T06:07:08Z` **copy** \u2014 [SECRET_REDACTED]\n"
                                            "\u2717 `2025-03-04T05:07:08Z` **silent_fix** \u2014 e\u0301 fixed\n"
                                            "\u2713 `2025-03-04T05:06:07Z` **backup_restore** \u2014 ")
                             + QString(80, QLatin1Char('d'));
    EXPECT_EQ(TaskAuditLog::formatSummary(25), expected);
    EXPECT_TRUE(TaskAuditLog::formatSummary(1).startsWith(QStringLiteral("**Task audit log** (last 1 actions):\n")));
}

TEST_F(TaskAuditLogTest, ConcurrentRecordsKeepEveryLineWhole)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 60;
    QList<int> workers(kThreads);
    std::iota(workers.begin(), workers.end(), 0);
    const QString longDetail = QString(3000, QLatin1Char('x'));
    QtConcurrent::blockingMap(workers, [&](int worker) {
        for (int i = 0; i < kPerThread; ++i)
            TaskAuditLog::record(QStringLiteral("w%1-%2").arg(worker).arg(i), longDetail,
                                 std::nullopt, true);
    });

    const QList<QByteArray> lines = fileBytes().split('\n');
    ASSERT_EQ(lines.size(), kThreads * kPerThread + 1); // the last piece is empty
    QSet<QString> actions;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const tl::expected<TaskAuditLog::Entry, QString> entry =
            TaskAuditLog::Entry::fromJson(QJsonDocument::fromJson(lines[i]).object());
        ASSERT_TRUE(entry) << "line " << i << " is damaged";
        EXPECT_EQ(entry->detail, longDetail);
        actions.insert(entry->action);
    }
    EXPECT_EQ(actions.size(), kThreads * kPerThread);
}

TEST(TaskAuditLogEntry, DecodesWhatAnyJsonWriterProduces)
{
    struct Case {
        const char* name;
        const char* json;
        const char* problem; // none: it decodes
    };
    const Case cases[] = {
        {"escaped slashes and key order",
         R"({"success":true,"detail":"a\/b","action":"copy","timestamp":5.5,"id":"0e5c1d2a-6f3b-4c1e-9a77-3d2b1c0a9f88"})",
         nullptr},
        {"null project path",
         R"({"id":"0E5C1D2A-6F3B-4C1E-9A77-3D2B1C0A9F88","timestamp":1,"action":"a","detail":"","success":false,"projectPath":null})",
         nullptr},
        {"missing success",
         R"({"id":"0E5C1D2A-6F3B-4C1E-9A77-3D2B1C0A9F88","timestamp":1,"action":"a","detail":""})", "success"},
        {"success as a number",
         R"({"id":"0E5C1D2A-6F3B-4C1E-9A77-3D2B1C0A9F88","timestamp":1,"action":"a","detail":"","success":1})",
         "success"},
        {"timestamp as text",
         R"({"id":"0E5C1D2A-6F3B-4C1E-9A77-3D2B1C0A9F88","timestamp":"1","action":"a","detail":"","success":true})",
         "timestamp"},
        {"malformed id",
         R"({"id":"{0E5C1D2A-6F3B-4C1E-9A77-3D2B1C0A9F88}","timestamp":1,"action":"a","detail":"","success":true})",
         "id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = TaskAuditLog::Entry::fromJson(QJsonDocument::fromJson(c.json).object());
        EXPECT_EQ(entry.has_value(), c.problem == nullptr);
        // The reason names the key at fault.
        if (c.problem) {
            EXPECT_TRUE(entry.error().contains(QLatin1String(c.problem))) << entry.error().toStdString();
        }
    }
    const auto slashes = TaskAuditLog::Entry::fromJson(QJsonDocument::fromJson(cases[0].json).object());
    ASSERT_TRUE(slashes);
    EXPECT_EQ(slashes->detail, QStringLiteral("a/b"));
    EXPECT_EQ(*TaskAuditLog::Entry::fromJson(slashes->toJson()), *slashes);
}

} // namespace
