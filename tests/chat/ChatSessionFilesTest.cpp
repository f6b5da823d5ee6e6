#include "support/TestHome.h"

#include "platform/DateCodec.h"
#include "platform/PlatformPaths.h"
#include "services/chat/ChatSessionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QCoreApplication>
#include <QProcess>
#include <QSaveFile>
#include <signal.h>
#include <unistd.h>

namespace {

class ChatSessionFilesTest : public TestHomeFixture {
protected:
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeTestFile(path, bytes));
    }
    static ChatSessionRecord record(const QString& project, double updatedAt)
    {
        return ChatSessionRecord{QUuid::createUuid(), project, QStringLiteral("New chat"),
                                 DateCodec::fromReferenceSeconds(100.25),
                                 DateCodec::fromReferenceSeconds(updatedAt)};
    }
};

TEST_F(ChatSessionFilesTest, FreshInstallCreatesTheFolderAndReadsAnEmptyIndex)
{
    const QString expected = PlatformPaths::applicationSupport() + QStringLiteral("/chat-sessions");
    QDir(expected).removeRecursively();

    EXPECT_EQ(ChatSessionFiles::baseDir(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    const auto read = ChatSessionFiles::readIndex();
    EXPECT_EQ(read.state, ChatSessionFiles::IndexRead::State::Missing);
    EXPECT_TRUE(read.records.isEmpty());
}

TEST_F(ChatSessionFilesTest, MessageFilesAreNamedByTheUpperCaseIdentifier)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(QFileInfo(ChatSessionFiles::messageFilePath(id)).fileName(),
              QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.json"));
    EXPECT_EQ(ChatSessionFiles::sessionIdFromFileName(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.json")), id);
    EXPECT_FALSE(ChatSessionFiles::sessionIdFromFileName(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e.json")));
    EXPECT_FALSE(ChatSessionFiles::sessionIdFromFileName(QStringLiteral("index.json")));
    EXPECT_FALSE(ChatSessionFiles::sessionIdFromFileName(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.json.tmp")));
}

TEST_F(ChatSessionFilesTest, IndexIsCompactWithExactlyFiveKeysAndKeepsFractionsOfSeconds)
{
    const ChatSessionRecord first = record(QStringLiteral("/p/A"), 12345.25);
    const ChatSessionRecord second = record(QString(), 99.5);
    ASSERT_TRUE(ChatSessionFiles::writeIndex({first, second}));

    const QByteArray bytes = read(ChatSessionFiles::indexPath());
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(bytes).array().at(0).toObject();
    EXPECT_EQ(object.keys(), (QStringList{"createdAt", "id", "projectPath", "title", "updatedAt"}));
    EXPECT_EQ(object.value("id").toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_DOUBLE_EQ(object.value("updatedAt").toDouble(), 12345.25);

    const auto loaded = ChatSessionFiles::readIndex();
    ASSERT_EQ(loaded.state, ChatSessionFiles::IndexRead::State::Loaded);
    EXPECT_EQ(loaded.records, (QList<ChatSessionRecord>{first, second}));
}

TEST_F(ChatSessionFilesTest, IndexThatIsNotAnArrayOfCompleteRecordsIsDamaged)
{
    const QByteArray complete =
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","projectPath":"","title":"t","createdAt":1,"updatedAt":2})";
    const QList<QByteArray> damaged{
        "",
        "{not json",
        "{}",
        "[" + complete + R"(,{"id":"0F8FAD5B-D9CB-469F-A165-70867728950F","projectPath":"","title":"t","createdAt":1}])",
        R"([{"id":"not-a-uuid","projectPath":"","title":"t","createdAt":1,"updatedAt":2}])",
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","projectPath":"","title":7,"createdAt":1,"updatedAt":2}])",
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","projectPath":"","title":"t","createdAt":"1","updatedAt":2}])",
    };
    for (const QByteArray& bytes : damaged) {
        write(ChatSessionFiles::indexPath(), bytes);
        const auto read = ChatSessionFiles::readIndex();
        EXPECT_EQ(read.state, ChatSessionFiles::IndexRead::State::Damaged) << bytes.toStdString();
        EXPECT_EQ(read.bytes, bytes);
    }
    write(ChatSessionFiles::indexPath(), "[" + complete + "]");
    EXPECT_EQ(ChatSessionFiles::readIndex().state, ChatSessionFiles::IndexRead::State::Loaded);
}

TEST_F(ChatSessionFilesTest, NewSessionFileIsExactlyTwoBytes)
{
    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(ChatSessionFiles::writeMessages(id, {}));
    EXPECT_EQ(read(ChatSessionFiles::messageFilePath(id)), QByteArray("[]"));
    EXPECT_FALSE(ChatSessionFiles::hasMessages(id));
    EXPECT_EQ(ChatSessionFiles::readMessages(id), QList<StoredChatMessage>{});
}

TEST_F(ChatSessionFilesTest, OneIncompleteMessageFailsTheWholeFile)
{
    const QByteArray good =
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","role":"user","text":"a","attachmentPaths":[],"date":1.5})";
    const QByteArray noCanvas = good; // canvasPath is optional
    const QByteArray noAttachments =
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","role":"user","text":"a","date":1.5})";
    const QUuid id = QUuid::createUuid();

    write(ChatSessionFiles::messageFilePath(id), "[" + good + "," + noCanvas + "]");
    const auto messages = ChatSessionFiles::readMessages(id);
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->size(), 2);
    EXPECT_FALSE(messages->at(1).canvasPath);

    write(ChatSessionFiles::messageFilePath(id), "[" + good + "," + noAttachments + "]");
    EXPECT_FALSE(ChatSessionFiles::readMessages(id));
    EXPECT_FALSE(ChatSessionFiles::readMessages(QUuid::createUuid())); // no file
}

TEST_F(ChatSessionFilesTest, HasMessagesLooksOnlyAtTheLength)
{
    struct Case {
        std::optional<QByteArray> content; // nothing: no file
        bool expected;
    };
    const QList<Case> cases{
        {std::nullopt, false},
        {QByteArray(""), false},
        {QByteArray("[]"), false},
        {QByteArray("xy"), false},   // 2 bytes, whatever they are
        {QByteArray("[ ]"), true},   // an empty array with a space inside
        {QByteArray("abc"), true},   // counts even though it does not decode
        {QByteArray(R"([{"id":1}])"), true},
    };
    for (const Case& c : cases) {
        const QUuid id = QUuid::createUuid();
        if (c.content)
            write(ChatSessionFiles::messageFilePath(id), *c.content);
        EXPECT_EQ(ChatSessionFiles::hasMessages(id), c.expected) << c.content.value_or("<none>").toStdString();
    }
}

TEST_F(ChatSessionFilesTest, UnreadableMessageFileHasNoMessages)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QUuid id = QUuid::createUuid();
    write(ChatSessionFiles::messageFilePath(id), "[{}, {}]");
    QFile(ChatSessionFiles::messageFilePath(id)).setPermissions(QFileDevice::WriteOwner);
    EXPECT_FALSE(ChatSessionFiles::hasMessages(id));
}

TEST_F(ChatSessionFilesTest, LeftoverTemporaryFileBesideTheIndexIsIgnored)
{
    const ChatSessionRecord kept = record(QStringLiteral("/p/A"), 5);
    ASSERT_TRUE(ChatSessionFiles::writeIndex({kept}));
    // What a save interrupted after writing half of its temporary file leaves behind.
    write(ChatSessionFiles::indexPath() + QStringLiteral(".Xy12Ab"), R"([{"id":"0F8F)");

    const auto read = ChatSessionFiles::readIndex();
    ASSERT_EQ(read.state, ChatSessionFiles::IndexRead::State::Loaded);
    EXPECT_EQ(read.records, QList<ChatSessionRecord>{kept});
}

// Run only as the child of the test below: starts the atomic write the store uses,
// writes half of the new content and is killed before it can finish.
TEST(ChatSessionFilesKilledWriter, DISABLED_WritesHalfAndIsKilled)
{
    const QString target = qEnvironmentVariable("DUZIVE_KILLED_WRITER_TARGET");
    ASSERT_FALSE(target.isEmpty());
    QSaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","projectPath":)"));
    file.flush();
    raise(SIGKILL);
}

TEST_F(ChatSessionFilesTest, ProcessKilledInTheMiddleOfASaveLeavesTheOldFileWhole)
{
    const ChatSessionRecord kept = record(QStringLiteral("/p/A"), 5);
    ASSERT_TRUE(ChatSessionFiles::writeIndex({kept}));
    const QByteArray before = read(ChatSessionFiles::indexPath());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DUZIVE_KILLED_WRITER_TARGET"), ChatSessionFiles::indexPath());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ChatSessionFilesKilledWriter.*")});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

    EXPECT_EQ(read(ChatSessionFiles::indexPath()), before);
    const auto after = ChatSessionFiles::readIndex();
    ASSERT_EQ(after.state, ChatSessionFiles::IndexRead::State::Loaded);
    EXPECT_EQ(after.records, QList<ChatSessionRecord>{kept});
}

} // namespace
