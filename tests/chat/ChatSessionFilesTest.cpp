/*
 * Pins down the on-disk format of the chat index and message files: names, exact bytes, which
 * content is refused, and what a killed save leaves behind. Tests put raw bytes in place with the
 * fixture's helpers and read them through ChatSessionFiles, or save through it and inspect the raw
 * bytes, so reader and writer are checked independently. The last two tests belong together: one
 * starts this same test program again to run the other, which dies in the middle of a save.
 */
#include "support/TestHome.h"

#include "platform/DateCodec.h"
#include "platform/AtomicFileWriter.h"
#include "platform/JsonFile.h"
#include "platform/PlatformPaths.h"
#include "services/chat/ChatSessionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QCoreApplication>
#include <QProcess>
#include <QJsonObject>
#include <functional>
#include <signal.h>
#include <unistd.h>

namespace {

// The raw helpers go around ChatSessionFiles on purpose. A mistake made alike in its reading and
// writing would cancel out in a plain round trip, but shows up against literal bytes.
class ChatSessionFilesTest : public TestHomeFixture {
protected:
    // Gives an empty array both for a file that cannot be opened and for an empty one. A test that
    // must tell these apart has to check that the file exists as well.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed assertion here returns from this helper but not from the calling test, which
    // records the failure and carries on.
    static void write(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeTestFile(path, bytes));
    }
    // The quarter second in the creation time is exact both in binary and in whole milliseconds,
    // so a record can be compared for equality after a trip through the file. The same holds for
    // the fractions the callers pass in.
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
    // The folder has to be gone first, so that its existence afterwards proves that asking for the
    // base folder creates it.
    QDir(expected).removeRecursively();

    EXPECT_EQ(ChatSessionFiles::baseDir(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    const auto read = ChatSessionFiles::readIndex();
    // A missing index is its own state, distinct from a damaged one, although neither yields
    // records here.
    EXPECT_EQ(read.state, ChatSessionFiles::IndexRead::State::Missing);
    EXPECT_TRUE(read.records.isEmpty());
}

TEST_F(ChatSessionFilesTest, MessageFilesAreNamedByTheUpperCaseIdentifier)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(QFileInfo(ChatSessionFiles::messageFilePath(id)).fileName(),
              QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.json"));
    // Turning a name back into an identifier is strict: the lower-case spelling is refused
    // although it denotes the same UUID, and so is a name with anything after ".json". A folder
    // scan can therefore tell message files from the index and from temporary files.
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
    // QJsonObject returns its keys sorted, so this list is alphabetical and proves that exactly
    // these five keys are there, neither fewer nor more.
    EXPECT_EQ(object.keys(), (QStringList{"createdAt", "id", "projectPath", "title", "updatedAt"}));
    EXPECT_EQ(object.value("id").toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_DOUBLE_EQ(object.value("updatedAt").toDouble(), 12345.25);

    const auto loaded = ChatSessionFiles::readIndex();
    ASSERT_EQ(loaded.state, ChatSessionFiles::IndexRead::State::Loaded);
    // List equality also covers the order of the records and the empty project path of the second
    // one.
    EXPECT_EQ(loaded.records, (QList<ChatSessionRecord>{first, second}));
}

TEST_F(ChatSessionFilesTest, IndexThatIsNotAnArrayOfCompleteRecordsIsDamaged)
{
    const QByteArray complete =
        R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","projectPath":"","title":"t","createdAt":1,"updatedAt":2})";
    // In order: an empty file, broken JSON, an object instead of an array, a good record followed
    // by one without updatedAt, a malformed identifier, a number as title and a string as date.
    // The fourth case shows that one bad record condemns the whole index instead of being dropped.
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
        // The damaged state hands back the bytes it found, so the caller still has the content
        // that could not be decoded.
        EXPECT_EQ(read.bytes, bytes);
    }
    // The counter-check: the complete record loads by itself, so in the two-record case above it
    // is the second record that causes the damage.
    write(ChatSessionFiles::indexPath(), "[" + complete + "]");
    EXPECT_EQ(ChatSessionFiles::readIndex().state, ChatSessionFiles::IndexRead::State::Loaded);
}

TEST_F(ChatSessionFilesTest, NewSessionFileIsExactlyTwoBytes)
{
    const QUuid id = QUuid::createUuid();
    ASSERT_TRUE(ChatSessionFiles::writeMessages(id, {}));
    EXPECT_EQ(read(ChatSessionFiles::messageFilePath(id)), QByteArray("[]"));
    // Two bytes is the length at which a file still counts as having no messages, which is why the
    // empty list must be written without a space or line break.
    EXPECT_FALSE(ChatSessionFiles::hasMessages(id));
    // The result is an empty list, not an empty optional: a new chat reads successfully, unlike a
    // missing or damaged file.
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

    // The first message is complete, yet the read gives nothing at all. Returning just the good
    // one would let a later save drop the other from the file.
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
    // The limit lies between two and three bytes: "[]" and "xy" say no, "[ ]" and "abc" say yes.
    // Nothing is parsed, so a yes does not promise that readMessages will succeed.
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
        // Without content no file is written, and the fresh identifier guarantees that none is
        // left from an earlier case.
        if (c.content)
            write(ChatSessionFiles::messageFilePath(id), *c.content);
        EXPECT_EQ(ChatSessionFiles::hasMessages(id), c.expected) << c.content.value_or("<none>").toStdString();
    }
}

TEST_F(ChatSessionFilesTest, UnreadableMessageFileHasNoMessages)
{
    // Permission bits do not stop root from reading, so the condition this test needs could not be
    // set up.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QUuid id = QUuid::createUuid();
    write(ChatSessionFiles::messageFilePath(id), "[{}, {}]");
    // The owner keeps write permission but loses read permission. The content is 8 bytes long, so
    // a check of the size alone, without opening the file, would wrongly answer yes.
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

// A date as another writer may have stored it: a load and a save give back exactly the
// number that was there, also for one far outside any real date (which reads as an
// invalid date, as the store reads a date it has no value for). A date that is not a
// number fails its message or record, as a missing one does, and nothing is written.
TEST_F(ChatSessionFilesTest, StoredDatesSurviveALoadAndASaveUnchanged)
{
    struct Case {
        const char* stored;
        bool decodes;
        bool validDate;
    };
    // The third case is why the stored number has to be kept beside the date: QDateTime resolves
    // milliseconds, so 787654321.12345678 would come back as about 787654321.123. The huge values
    // are valid JSON numbers beyond what a date can hold, so they decode while their date is
    // invalid.
    const QList<Case> cases{
        {"787654321.125", true, true},
        {"-31556926.5", true, true},           // before 2001
        {"787654321.12345678", true, true},    // finer than a millisecond
        {"7e115", true, false},
        {"-7e115", true, false},
        {"1.7976931348623157e308", true, false},
        {"NaN", false, false},                 // not JSON at all
        {"\"NaN\"", false, false},
        {"\"2026-12-13T18:26:06Z\"", false, false},
    };
    const QByteArray id = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const QByteArray date(c.stored);
        // The same date text goes into a message and, twice, into an index record, so both readers
        // have to agree on what decodes.
        const QByteArray messages = R"([{"id":")" + id + R"(","role":"user","text":"a","attachmentPaths":[],"date":)"
                                    + date + "}]";
        const QByteArray index = R"([{"id":")" + id + R"(","projectPath":"/p/A","title":"t","createdAt":)" + date
                                 + R"(,"updatedAt":)" + date + "}]";
        const QUuid sessionID = QUuid::fromString(QString::fromLatin1(id));
        write(ChatSessionFiles::messageFilePath(sessionID), messages);
        write(ChatSessionFiles::indexPath(), index);

        const auto loadedMessages = ChatSessionFiles::readMessages(sessionID);
        const auto loadedIndex = ChatSessionFiles::readIndex();
        ASSERT_EQ(loadedMessages.has_value(), c.decodes);
        ASSERT_EQ(loadedIndex.state == ChatSessionFiles::IndexRead::State::Loaded, c.decodes);
        // For a date that is not a number the check ends here: there is nothing loaded to save,
        // and the index must still hold the bytes put there.
        if (!c.decodes) {
            EXPECT_EQ(read(ChatSessionFiles::indexPath()), index) << "a failed read leaves the file as it is";
            continue;
        }
        const ChatSessionRecord record = loadedIndex.records.at(0);
        EXPECT_EQ(loadedMessages->at(0).date.isValid(), c.validDate);
        EXPECT_EQ(record.createdAt.isValid(), c.validDate);
        EXPECT_EQ(loadedMessages->at(0).text, QStringLiteral("a")) << "the message keeps everything else";
        EXPECT_EQ(record.projectPath, QStringLiteral("/p/A"));

        ASSERT_TRUE(ChatSessionFiles::writeMessages(sessionID, *loadedMessages));
        ASSERT_TRUE(ChatSessionFiles::writeIndex(loadedIndex.records));
        // Parsed documents are compared, not bytes, because the writer may spell the same number
        // differently from the literal, for instance in its exponent. Equal values are what
        // counts.
        EXPECT_EQ(QJsonDocument::fromJson(read(ChatSessionFiles::messageFilePath(sessionID))),
                  QJsonDocument::fromJson(messages));
        EXPECT_EQ(QJsonDocument::fromJson(read(ChatSessionFiles::indexPath())), QJsonDocument::fromJson(index));

        // A date the store sets afterwards is what gets written.
        ChatSessionRecord touched = record;
        // The record still carries the number it was loaded with, but a changed date must win over
        // it. In the 7e115 case updatedAt becomes 1000.5 while the untouched createdAt stays
        // 7e115.
        touched.updatedAt = DateCodec::fromReferenceSeconds(1000.5);
        ASSERT_TRUE(ChatSessionFiles::writeIndex({touched}));
        const QJsonObject written = QJsonDocument::fromJson(read(ChatSessionFiles::indexPath())).array().at(0).toObject();
        EXPECT_EQ(written.value("updatedAt").toDouble(), 1000.5);
        EXPECT_EQ(written.value("createdAt"), QJsonDocument::fromJson(index).array().at(0).toObject().value("createdAt"));
    }
}

// The message file is written straight from the messages; its bytes must be those of
// the compact document of their objects, whatever the text holds and whichever keys a
// message carries.
TEST_F(ChatSessionFilesTest, MessageFileIsTheCompactDocumentOfItsMessages)
{
    QString everyUnit; // every UTF-16 code unit, lone surrogates among them
    // The counter is wider than a code unit because a char16_t would wrap from 0xFFFF to 0 and
    // never end the loop. Counting starts at 1, so the null character is left out.
    for (char32_t u = 1; u <= 0xFFFF; ++u)
        everyUnit += QChar(char16_t(u));
    // Fills in the basic fields and leaves the optional ones unset, so that a setter applied later
    // adds precisely the key it is meant to test.
    const auto message = [](const QString& text, double seconds) {
        StoredChatMessage m;
        m.id = QUuid::createUuid();
        m.role = QStringLiteral("assistant");
        m.text = text;
        m.date = DateCodec::fromReferenceSeconds(seconds);
        return m;
    };
    QList<StoredChatMessage> messages{
        message(QStringLiteral("plain"), 787654321.125),
        message(QString(), 0),
        message(everyUnit, -31556926.5),
        message(QString::fromUtf16(u"\"quoted\" \\ \b\f\n\r\t\x01\x1f\x7f é € \U0001F600 \xD83D\xD83D\xDE00 \xDE00x"),
                1e15),
        message(QStringLiteral("whole seconds"), 787654321),
        message(QStringLiteral("fine"), 787654321.12345678),
    };
    StoredChatMessage exact = message(QStringLiteral("kept number"), 0);
    // Mimics a message loaded with a number no date can hold: the stored number must reach the
    // file, since the date alone cannot reproduce it.
    exact.dateAsStored = 7e115;
    exact.date = DateCodec::fromReferenceSeconds(7e115);
    messages.append(exact);
    StoredChatMessage attached = message(QStringLiteral("files"), 5.5);
    attached.attachmentPaths = {QStringLiteral("/home/u/a \"b\".png"), QString::fromUtf16(u"/tmp/\u00e9\n")};
    messages.append(attached);
    // Each optional key alone, then all of them.
    StoredChatMessage all = message(QStringLiteral("everything"), 12.25);
    const std::function<void(StoredChatMessage&)> setters[] = {
        [](StoredChatMessage& m) { m.canvasPath = QStringLiteral("/c/x.swift"); },
        [](StoredChatMessage& m) { m.mediaPath = QStringLiteral("/m/y.png"); },
        [](StoredChatMessage& m) { m.planChoice = PlanChoicePayload{QUuid::createUuid(), QStringLiteral("p?"), {}}; },
        [](StoredChatMessage& m) { m.planChoiceResolved = false; },
        [](StoredChatMessage& m) { m.planChoiceSelectionLabel = QStringLiteral("A"); },
        [](StoredChatMessage& m) { m.workItemKind = QStringLiteral("edit"); },
        [](StoredChatMessage& m) { m.workItemLabel = QStringLiteral("label"); },
        [](StoredChatMessage& m) { m.workItemPath = QStringLiteral("/w"); },
        [](StoredChatMessage& m) { m.workItemDetail = QStringLiteral("d\""); },
        [](StoredChatMessage& m) { m.appWritten = true; },
    };
    // Each round applies one setter to a fresh message and also to the accumulating one, so after
    // the loop the latter carries the keys of the whole table. With 8 messages before it, 10
    // rounds and the final one, the list has 19 entries.
    for (const auto& set : setters) {
        StoredChatMessage one = message(QStringLiteral("one key more"), 3);
        set(one);
        messages.append(one);
        set(all);
    }
    messages.append(all);

    const QUuid session = QUuid::createUuid();
    // The three lengths cover the separators: none in "[]", a single element without a comma, and
    // 19 elements with commas between them.
    for (const QList<StoredChatMessage>& list : {QList<StoredChatMessage>{}, messages.mid(0, 1), messages}) {
        SCOPED_TRACE(list.size());
        QJsonArray array;
        for (const StoredChatMessage& m : list)
            array.append(m.toJson());
        ASSERT_TRUE(ChatSessionFiles::writeMessages(session, list));
        // The bytes must match exactly. QJsonDocument writes object keys in sorted order, so the
        // direct writer has to emit them in that order too, along with the same escapes and number
        // format.
        EXPECT_EQ(read(ChatSessionFiles::messageFilePath(session)), QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
}

// Run only as the child of the test below: saves the index through the store's writer
// and is killed at the last moment before the new file would replace the old one.
TEST(ChatSessionFilesKilledWriter, DISABLED_IsKilledJustBeforeTheIndexIsReplaced)
{
    // The marker variable is set by the parent test. If someone runs the disabled tests by hand,
    // this stops the body before it kills the process.
    ASSERT_TRUE(qEnvironmentVariableIsSet("DUZIVE_KILLED_WRITER"));
    // SIGKILL cannot be caught, so no destructor or cleanup handler gets a chance to tidy up, just
    // as in a real sudden death.
    AtomicFileWriter::setBeforeReplace([](const QString&) { raise(SIGKILL); });
    ChatSessionFiles::writeIndex({ChatSessionRecord{QUuid::createUuid(), QString(), QStringLiteral("New chat"),
                                                    DateCodec::fromReferenceSeconds(1),
                                                    DateCodec::fromReferenceSeconds(2)}});
    ADD_FAILURE() << "the save was not interrupted";
}

// The very first save and a later one: a process killed in the middle leaves either no
// index or the old one whole, never an empty or partial file.
TEST_F(ChatSessionFilesTest, ProcessKilledInTheMiddleOfASaveLeavesTheOldFileWhole)
{
    const ChatSessionRecord kept = record(QStringLiteral("/p/A"), 5);
    for (const bool firstSave : {true, false}) {
        SCOPED_TRACE(firstSave ? "first save" : "later save");
        // Each pass starts without the folder, so the first save really is a first one and the
        // later pass finds nothing but the index written just below.
        QDir(ChatSessionFiles::baseDir()).removeRecursively();
        if (!firstSave) {
            ASSERT_TRUE(ChatSessionFiles::writeIndex({kept}));
        }
        const QByteArray before = read(ChatSessionFiles::indexPath());

        QProcess child;
        // The child receives a copy of this process's environment plus the marker, so it sees the
        // same variables this test runs under.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DUZIVE_KILLED_WRITER"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        // Starts this very test program again. The filter picks the writer test, and the other
        // flag is needed because its DISABLED_ prefix would otherwise keep it from running.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=ChatSessionFilesKilledWriter.*")});
        ASSERT_TRUE(child.waitForFinished(30000));
        // A child that ended normally, for example because its guard failed or the save went
        // through, would report a normal exit. The crash exit is what shows that the kill
        // happened.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        const auto after = ChatSessionFiles::readIndex();
        if (firstSave) {
            // Existence is checked directly because read() returns the same empty bytes for a
            // missing file and for an empty one, and the latter would be a failure here.
            EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::indexPath()));
            EXPECT_EQ(after.state, ChatSessionFiles::IndexRead::State::Missing);
        } else {
            EXPECT_EQ(read(ChatSessionFiles::indexPath()), before);
            ASSERT_EQ(after.state, ChatSessionFiles::IndexRead::State::Loaded);
            EXPECT_EQ(after.records, QList<ChatSessionRecord>{kept});
        }
    }
}

} // namespace
