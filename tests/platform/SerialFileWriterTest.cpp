#include "platform/SerialFileWriter.h"
#include "support/HeldFileWrites.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

struct Bytes final : SerialFileWriter::Content {
    explicit Bytes(QByteArray b)
        : text(std::move(b))
    {
    }
    QByteArray bytes() const override { return text; }
    QByteArray text;
};

std::shared_ptr<const SerialFileWriter::Content> bytes(const char* text)
{
    return std::make_shared<Bytes>(QByteArray(text));
}

// What a reader is handed for the file: "<none>" when nothing waits, "<removed>" for a
// waiting removal, else the waiting bytes.
QByteArray pendingText(const SerialFileWriter& writer, const QString& path)
{
    const auto pending = writer.pending(path);
    if (!pending)
        return "<none>";
    return *pending ? (*pending)->bytes() : QByteArray("<removed>");
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class SerialFileWriterTest : public TestHomeFixture {
protected:
    QString file(const char* name) const { return testHome.path(QStringLiteral("out/") + QLatin1String(name)); }

    // Starts a write of `path` and holds it on its way to the disk: what is asked next
    // piles up behind it.
    void writeAndHold(const QString& path, const char* text)
    {
        held.emplace();
        writer.write(path, bytes(text));
        ASSERT_TRUE(held->waitForHeldWrite());
    }
    // Lets the held write go and waits for everything asked.
    void releaseAndFlush()
    {
        held->release();
        writer.flush();
    }

    const QString a = file("a.json");
    const QString b = file("b.json");
    SerialFileWriter writer{AtomicFileWriter::Mode::Shared};
    // Gone before the writer, whose end writes what waits.
    std::optional<HeldFileWrites> held;
};

// While the disk is slow, saves pile up: each file is written once more with its newest
// content, in the order the files were first asked for, and readers see that content
// meanwhile.
TEST_F(SerialFileWriterTest, NewerSavesReplaceWaitingOnesAndKeepTheOrder)
{
    writeAndHold(a, "a1");
    writer.write(a, bytes("a2"));
    writer.write(b, bytes("b1"));
    writer.write(a, bytes("a3"));

    EXPECT_EQ(contents(a), "<missing>");
    EXPECT_EQ(pendingText(writer, a), "a3");
    EXPECT_EQ(pendingText(writer, b), "b1");
    EXPECT_FALSE(writer.isIdle());

    releaseAndFlush();
    EXPECT_EQ(held->replaced(), (QStringList{a, a, b})) << "a2 never reaches the disk";
    EXPECT_EQ(contents(a), "a3");
    EXPECT_EQ(contents(b), "b1");
    EXPECT_EQ(pendingText(writer, a), "<none>");
    EXPECT_TRUE(writer.isIdle());
    EXPECT_EQ(writer.version(a), 3u);
    EXPECT_EQ(writer.version(b), 1u);
}

// A removal asked after a save wins, even when the save is still on its way; a save asked
// after the removal brings the file back.
TEST_F(SerialFileWriterTest, RemovalTakesItsTurnAfterTheSavesBeforeIt)
{
    writeAndHold(a, "a1");
    writer.remove(a);
    writer.write(b, bytes("b1"));
    writer.remove(b);
    writer.write(b, bytes("b2"));
    EXPECT_EQ(pendingText(writer, a), "<removed>");
    EXPECT_EQ(pendingText(writer, b), "b2");

    releaseAndFlush();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(contents(b), "b2");
}

// A file written at once (another thread's merge) replaces what still waited for it, and
// the older content does not land after it.
TEST_F(SerialFileWriterTest, WriteNowReplacesOlderWaitingSaves)
{
    writeAndHold(file("first.json"), "first");
    writer.write(a, bytes("queued"));
    std::thread now([&] { EXPECT_TRUE(writer.writeNow(a, "now")); });
    held->release();
    now.join();
    writer.flush();
    EXPECT_EQ(contents(a), "now");
    EXPECT_EQ(pendingText(writer, a), "<none>");
    EXPECT_EQ(writer.version(a), 2u);
}

// Quitting with saves still waiting: flush() returns once they are on disk.
TEST_F(SerialFileWriterTest, FlushWritesWhatWaits)
{
    for (int i = 0; i < 20; ++i)
        writer.write(file("many.json"), std::make_shared<Bytes>(QByteArray::number(i)));
    writer.remove(file("gone.json"));
    writer.flush();
    EXPECT_EQ(contents(file("many.json")), "19");
    EXPECT_TRUE(writer.isIdle());
}

} // namespace
