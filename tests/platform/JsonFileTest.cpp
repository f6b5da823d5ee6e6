/*
 * Checks how JsonFile reads and writes real files in a temporary home: what a missing or damaged
 * file yields, which permissions a write leaves, and what the file looks like at the moment it is
 * replaced. Most tests work on the path from file(), whose folder does not exist at first, so a
 * write has to create it. The helpers put and contents bypass JsonFile, so its results are
 * compared with the plain bytes on disk.
 */
#include "platform/AtomicFileWriter.h"
#include "platform/JsonFile.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

namespace {

class JsonFileTest : public TestHomeFixture {
protected:
    QString file() const { return testHome.path(QStringLiteral("store/data.json")); }

    // Lists the copies that read has moved out of the way; they stay in the file's own folder
    // under its name plus a suffix.
    QStringList setAside() const
    {
        return QFileInfo(file()).dir().entryList({QStringLiteral("data.json.damaged-*")});
    }

    // Returns nothing because ASSERT_TRUE needs a void function. A failure leaves this helper but
    // does not by itself end the test that called it.
    static void put(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeTestFile(path, bytes));
    }

    // Gives empty bytes for a file that cannot be opened as well as for an empty one, so a test
    // that must tell them apart has to check existence separately.
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(JsonFileTest, AMissingFileIsMissingAndNothingIsCreated)
{
    const auto read = JsonFile::read(file(), JsonFile::Shape::Object);
    EXPECT_EQ(read.state, JsonFile::ReadResult::State::Missing);
    // Looks at the folder, not just the file: a read must not create even that.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file()).path()));
}

TEST_F(JsonFileTest, WhatIsWrittenReadsBackWhole)
{
    const QJsonObject object{{QStringLiteral("k"), QStringLiteral("v")}};
    ASSERT_TRUE(JsonFile::write(file(), QJsonDocument(object), JsonFile::Mode::Shared));
    const auto read = JsonFile::read(file(), JsonFile::Shape::Object);
    ASSERT_TRUE(read.loaded());
    EXPECT_EQ(read.document.object(), object);
    EXPECT_EQ(read.bytes, QByteArray(R"({"k":"v"})")) << "compact unless asked otherwise";
}

// Each way a file can fail to be what its reader expects: set aside byte for byte, never
// left where the next write would replace it.
TEST_F(JsonFileTest, ADamagedFileIsSetAsideUnchanged)
{
    // Sound JSON of the wrong kind counts as damage too: "[1]" parses, but is set aside when an
    // object was asked for.
    const struct {
        const char* name;
        QByteArray bytes;
        JsonFile::Shape shape;
    } cases[] = {
        {"cut short", "{\"half\": [1, 2", JsonFile::Shape::Object},
        {"empty", "", JsonFile::Shape::Object},
        {"not JSON", "\x00\xff binary", JsonFile::Shape::Array},
        {"array where an object belongs", "[1]", JsonFile::Shape::Object},
        {"object where an array belongs", "{}", JsonFile::Shape::Array},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(file(), c.bytes);
        const auto read = JsonFile::read(file(), c.shape);
        EXPECT_EQ(read.state, JsonFile::ReadResult::State::Damaged);
        EXPECT_EQ(read.bytes, c.bytes);
        // The damaged file must be gone from its place, not merely copied, or the next write would
        // replace the only original.
        EXPECT_FALSE(QFileInfo::exists(file()));
        ASSERT_FALSE(read.setAsidePath.isEmpty());
        EXPECT_EQ(contents(read.setAsidePath), c.bytes);
    }
    // Several damaged files in one second each keep their own name.
    EXPECT_EQ(setAside().size(), int(std::size(cases)));
}

TEST_F(JsonFileTest, PrivateFilesAreOwnerOnlyAndSharedOnesKeepTheirMode)
{
    ASSERT_TRUE(JsonFile::write(file(), QByteArray("{}"), JsonFile::Mode::Private));
    EXPECT_EQ(fileMode(file()), 0600);
    // Loosens the file to 0604, so the second write has something to tighten.
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(JsonFile::write(file(), QByteArray("{}"), JsonFile::Mode::Private));
    EXPECT_EQ(fileMode(file()), 0600) << "a loosened private file is tightened again";

    const QString shared = testHome.path(QStringLiteral("store/shared.json"));
    ASSERT_TRUE(JsonFile::write(shared, QByteArray("[]"), JsonFile::Mode::Shared));
    // Sets 0644 by hand. A replaced file is a new one on disk, so its mode survives only if the
    // write carries it over.
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    ASSERT_TRUE(JsonFile::write(shared, QByteArray("[1]"), JsonFile::Mode::Shared));
    EXPECT_EQ(fileMode(shared), 0644);
    EXPECT_EQ(contents(shared), QByteArray("[1]"));
}

TEST_F(JsonFileTest, AFailedWriteIsReportedAndLeavesNothingBehind)
{
    // A regular file where the folder should be stops the write even for root.
    const QString blocker = testHome.path(QStringLiteral("blocker"));
    put(blocker, "not a folder");
    for (const auto mode : {JsonFile::Mode::Private, JsonFile::Mode::Shared}) {
        const tl::expected<void, QString> written = JsonFile::write(blocker + QStringLiteral("/data.json"), QByteArray("{}"), mode);
        // Must stop the test when the write succeeded, because error() may be read only when there
        // is no value.
        ASSERT_FALSE(written);
        EXPECT_FALSE(written.error().isEmpty());
    }
    EXPECT_EQ(contents(blocker), QByteArray("not a folder"));
}

// Up to the moment the new content replaces the file, the file is as it was: absent on
// the first save (never created empty ahead of its content), else whole with the old
// content; afterwards it holds the new content and nothing else is left in the folder.
TEST_F(JsonFileTest, TheFileIsReplacedWholeOrNotAtAll)
{
    struct Seen {
        bool exists = false;
        QByteArray bytes;
    };
    for (const auto mode : {JsonFile::Mode::Private, JsonFile::Mode::Shared}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(mode == JsonFile::Mode::Private ? "private" : "shared")
                         + (existing ? ", replacing" : ", first save"));
            // Clears what the previous round left, so "first save" really starts without a file or
            // a folder.
            QDir(QFileInfo(file()).path()).removeRecursively();
            if (existing)
                put(file(), "{\"old\":1}");

            std::optional<Seen> seen;
            // The hook runs just before the replacement and records what a reader would find then.
            // If it is never called, seen stays empty and the check below fails.
            AtomicFileWriter::setBeforeReplace([&](const QString& path) { seen = Seen{QFileInfo::exists(path), contents(path)}; });
            const tl::expected<void, QString> written = JsonFile::write(file(), QByteArray("{\"new\":2}"), mode);
            // Removed before any assertion can leave the test, because the hook holds a reference
            // to the local variable seen.
            AtomicFileWriter::setBeforeReplace({});
            ASSERT_TRUE(written);

            ASSERT_TRUE(seen);
            EXPECT_EQ(seen->exists, existing);
            EXPECT_EQ(seen->bytes, existing ? QByteArray("{\"old\":1}") : QByteArray());
            if (mode == JsonFile::Mode::Private) {
                EXPECT_EQ(fileMode(file()), 0600);
            }
            EXPECT_EQ(contents(file()), QByteArray("{\"new\":2}"));
            // The whole listing is compared, so a temporary file left beside the data would fail
            // the test.
            EXPECT_EQ(QFileInfo(file()).dir().entryList(QDir::Files), QStringList{QStringLiteral("data.json")});
        }
    }
}

} // namespace
