/*
 * Checks that file reads stop at a byte limit and accept regular files only, both for raw bytes
 * and for UTF-8 text. Refusals come back as nullopt, which the tests keep apart from an empty
 * result.
 */
#include "platform/BoundedFile.h"
#include "platform/Utf8File.h"
#include "support/TestHome.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class BoundedFileTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(writeTestFile(path, bytes));
        return path;
    }

    // Each test gets a new fixture and so its own folder, which is deleted along with it.
    QTemporaryDir folder;
};

TEST_F(BoundedFileTest, ReadsARegularFileUpToItsLimit)
{
    const QString path = write(QStringLiteral("a.txt"), "12345");
    EXPECT_EQ(BoundedFile::read(path, 5), QByteArray("12345"));
    // Five bytes against a limit of 4 give nothing at all, not the first four.
    EXPECT_EQ(BoundedFile::read(path, 4), std::nullopt);
    // An empty file is a success even at limit 0.
    EXPECT_EQ(BoundedFile::read(write(QStringLiteral("empty"), {}), 0), QByteArray());
    // Larger than the first read, so that the buffer grows.
    const QByteArray large(3 * 1024 * 1024 + 7, 'x');
    EXPECT_EQ(BoundedFile::read(write(QStringLiteral("large"), large), large.size()), large);
}

// Each of these would block, never end or fill memory if it were read whole.
TEST_F(BoundedFileTest, ReadsNothingThatIsNotARegularFile)
{
    // With no writer, a plain blocking open of this pipe would hang the test.
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToDevice = folder.filePath(QStringLiteral("zero-link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), linkToDevice));

    for (const QString& path : {QStringLiteral("/dev/zero"), fifo, linkToDevice, folder.path(),
                                folder.filePath(QStringLiteral("missing")), QString()}) {
        SCOPED_TRACE(qPrintable(path));
        // The device reports a size of 0, so comparing the size with the limit would not be enough
        // to refuse it.
        EXPECT_EQ(BoundedFile::read(path, 1 << 20), std::nullopt);
        EXPECT_EQ(Utf8File::read(path), std::nullopt);
    }
}

TEST_F(BoundedFileTest, Utf8TextIsReadAndOtherBytesAreNot)
{
    EXPECT_EQ(Utf8File::read(write(QStringLiteral("t"), "gr\xc3\xbc\xc3\x9f")), QStringLiteral("grüß"));
    // The byte 0xff cannot occur anywhere in UTF-8.
    EXPECT_EQ(Utf8File::read(write(QStringLiteral("b"), "\xff\xfe")), std::nullopt);
    EXPECT_EQ(Utf8File::read(write(QStringLiteral("cut"), "caf\xc3")), std::nullopt); // ends inside a character
    // Valid text, but its three bytes exceed the limit of 2.
    EXPECT_EQ(Utf8File::read(write(QStringLiteral("l"), "abc"), 2), std::nullopt);
}

} // namespace
