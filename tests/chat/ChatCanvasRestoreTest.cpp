#include "support/TestHome.h"

#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ChatCanvasRestoreTest : public TestHomeFixture {};

// A stored canvas path is read back only when it names a regular file: a device, a FIFO
// or a folder restores the chat without its canvas instead of ending or stalling it.
TEST_F(ChatCanvasRestoreTest, ACanvasPathThatIsNoRegularFileRestoresTheChatWithoutTheCanvas)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("main.swift"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("print(1)\n");
    file.close();
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QStringList paths{source, QStringLiteral("/dev/zero"), fifo, folder.path()};
    QList<StoredChatMessage> stored;
    for (const QString& path : paths) {
        StoredChatMessage message;
        message.id = QUuid::createUuid();
        message.role = QStringLiteral("canvas");
        message.text = QStringLiteral("shown in the canvas");
        message.date = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        message.canvasPath = path;
        stored.append(message);
    }
    // Through the files, as a reopened chat is.
    ChatSessionStore store;
    const QUuid id = QUuid::createUuid();
    store.saveMessages(stored, id);
    const auto read = ChatSessionFiles::readMessages(id);
    ASSERT_TRUE(read);

    const QList<ChatMessage> restored = ChatSessionCodec::restore(*read);
    ASSERT_EQ(restored.size(), paths.size());
    EXPECT_EQ(restored.at(0).canvasContent, QStringLiteral("print(1)\n"));
    for (qsizetype i = 1; i < restored.size(); ++i) {
        SCOPED_TRACE(qPrintable(paths.at(i)));
        EXPECT_EQ(restored.at(i).text, QStringLiteral("shown in the canvas"));
        EXPECT_EQ(restored.at(i).canvasPath, paths.at(i));
        EXPECT_FALSE(restored.at(i).canvasContent.has_value());
    }
}

} // namespace
