#include "ChatSessionStoreFixture.h"

#include "services/chat/ChatSessionFiles.h"
#include "support/HeldFileWrites.h"

#include <QFileInfo>

// The chat files are written on the pool. These tests hold the writes on their way to the
// disk and look at what the store and the readers of the chat folder see meanwhile, and
// afterwards.
namespace {

using Store = ChatSessionStore;

class ChatSessionStoreWritesTest : public ChatSessionStoreFixture {
protected:
    // A session whose files are on disk, with nothing left to write.
    ChatSessionRecord writtenSession(const QList<StoredChatMessage>& messages)
    {
        const ChatSessionRecord record = store().addEmptySession(std::nullopt, QStringLiteral("New chat"));
        store().saveMessages(messages, record.id);
        Store::flush();
        return record;
    }
};

// Everything that reads a chat (opening it, the launch's own store, the sync push, the
// index reload after a save) sees the save while its file is still on its way.
TEST_F(ChatSessionStoreWritesTest, ReadsSeeASaveThatIsStillOnItsWay)
{
    const ChatSessionRecord record = writtenSession({userMessage(QStringLiteral("first"))});
    const QByteArray fileBefore = readAll(ChatSessionFiles::messageFilePath(record.id));
    const QList<StoredChatMessage> saved{userMessage(QStringLiteral("first")), userMessage(QStringLiteral("second"))};
    {
        HeldFileWrites held;
        clock().advance(std::chrono::seconds(5));
        store().saveMessages(saved, record.id, std::nullopt, QStringLiteral("first"));
        ASSERT_TRUE(held.waitForHeldWrite());

        EXPECT_EQ(ChatSessionFiles::readMessages(record.id), saved);
        EXPECT_EQ(ChatSessionFiles::readMessagesOrSetAside(record.id), saved);
        EXPECT_TRUE(ChatSessionFiles::hasMessages(record.id));
        EXPECT_EQ(store().loadMessages(record.id), saved);
        store().loadIndex();
        EXPECT_EQ(store().index().first().updatedAt, clock().now()) << "the reload keeps the saved date";
        const Store reader;
        EXPECT_EQ(reader.index(), store().index());
        EXPECT_EQ(ChatSessionFiles::readIndex().records, store().index());
        held.release();
        Store::flush();
    }
    EXPECT_NE(readAll(ChatSessionFiles::messageFilePath(record.id)), fileBefore);
    EXPECT_EQ(ChatSessionFiles::readMessages(record.id), saved);
    EXPECT_EQ(ChatSessionFiles::readIndex().records, store().index());
}

// A chat deleted while its last save is still on its way stays deleted, and a new chat
// that was never written reads as one without messages.
TEST_F(ChatSessionStoreWritesTest, DeleteAfterAPendingSaveIsNotUndoneByTheSave)
{
    const ChatSessionRecord kept = writtenSession({userMessage(QStringLiteral("kept"))});
    const ChatSessionRecord gone = writtenSession({userMessage(QStringLiteral("hello"))});
    {
        HeldFileWrites held;
        store().saveMessages({userMessage(QStringLiteral("hello")), userMessage(QStringLiteral("more"))}, gone.id);
        ASSERT_TRUE(held.waitForHeldWrite());
        store().saveMessages({userMessage(QStringLiteral("hello")), userMessage(QStringLiteral("again"))}, gone.id);
        store().deleteSession(gone.id);

        EXPECT_FALSE(ChatSessionFiles::readMessages(gone.id));
        EXPECT_FALSE(ChatSessionFiles::hasMessages(gone.id));
        EXPECT_TRUE(ChatSessionFiles::readMessagesOrSetAside(gone.id).isEmpty());
        store().loadIndex();
        EXPECT_EQ(store().index(), QList<ChatSessionRecord>{kept});
        held.release();
        Store::flush();
    }
    EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::messageFilePath(gone.id)));
    EXPECT_EQ(ChatSessionFiles::readIndex().records, QList<ChatSessionRecord>{kept});
    EXPECT_TRUE(ChatSessionFiles::hasMessages(kept.id));
}

TEST_F(ChatSessionStoreWritesTest, ClearingAllChatsIsNotUndoneByPendingSaves)
{
    const ChatSessionRecord a = writtenSession({userMessage(QStringLiteral("a"))});
    const ChatSessionRecord b = writtenSession({userMessage(QStringLiteral("b"))});
    {
        HeldFileWrites held;
        store().saveMessages({userMessage(QStringLiteral("a")), userMessage(QStringLiteral("a2"))}, a.id);
        ASSERT_TRUE(held.waitForHeldWrite());
        store().saveMessages({userMessage(QStringLiteral("b")), userMessage(QStringLiteral("b2"))}, b.id);
        store().clearAllSessions();
        EXPECT_FALSE(ChatSessionFiles::hasMessages(a.id));
        EXPECT_FALSE(ChatSessionFiles::hasMessages(b.id));
        held.release();
    }
    Store::flush();
    EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::messageFilePath(a.id)));
    EXPECT_FALSE(QFileInfo::exists(ChatSessionFiles::messageFilePath(b.id)));
    EXPECT_EQ(readAll(ChatSessionFiles::indexPath()), QByteArray("[]"));
}

// Saves that pile up behind a slow disk reach it as the last one left them: the file
// holds the newest messages, written in the file's format.
TEST_F(ChatSessionStoreWritesTest, PiledUpSavesLeaveTheNewestOnDisk)
{
    const ChatSessionRecord record = writtenSession({});
    QList<StoredChatMessage> messages;
    {
        HeldFileWrites held;
        for (int i = 0; i < 5; ++i) {
            messages.append(userMessage(QStringLiteral("message %1").arg(i)));
            clock().advance(std::chrono::seconds(1));
            store().saveMessages(messages, record.id);
            if (i == 0) {
                ASSERT_TRUE(held.waitForHeldWrite());
            }
        }
        held.release();
        Store::flush();
        EXPECT_EQ(held.replaced().count(ChatSessionFiles::messageFilePath(record.id)), 2)
            << "the saves that waited were written once";
    }
    const QByteArray written = readAll(ChatSessionFiles::messageFilePath(record.id));
    ASSERT_TRUE(ChatSessionFiles::writeMessages(record.id, messages));
    EXPECT_EQ(readAll(ChatSessionFiles::messageFilePath(record.id)), written) << "the same bytes as a direct write";
    EXPECT_EQ(ChatSessionFiles::readIndex().records, store().index());
    EXPECT_EQ(store().index().first().updatedAt, clock().now());
}

// A save that changes nothing is known from memory, but not once someone else (the chat
// sync's merge) wrote the chat's file: then the save writes again.
TEST_F(ChatSessionStoreWritesTest, AnotherWriterOfTheFileMakesTheSameSaveCountAgain)
{
    const QList<StoredChatMessage> mine{userMessage(QStringLiteral("mine"))};
    const ChatSessionRecord record = writtenSession(mine);
    clock().advance(std::chrono::seconds(10));
    store().saveMessages(mine, record.id);
    const QDateTime unchanged = store().index().first().updatedAt;
    EXPECT_LT(unchanged, clock().now()) << "nothing new: the date stays";

    ASSERT_TRUE(ChatSessionFiles::writeMessages(record.id, {userMessage(QStringLiteral("theirs"))}));
    store().saveMessages(mine, record.id);
    EXPECT_EQ(store().index().first().updatedAt, clock().now());
    EXPECT_EQ(ChatSessionFiles::readMessages(record.id), mine);
}

// A chat opened from its file and saved unchanged stays as it was: the store remembers
// what it read.
TEST_F(ChatSessionStoreWritesTest, OpenedChatSavedUnchangedTouchesNothing)
{
    const ChatSessionRecord record = writtenSession({userMessage(QStringLiteral("hi"))});
    const ChatSessionRecord other = store().addEmptySession(std::nullopt, QStringLiteral("New chat"));
    Store::flush();
    reopenStore();
    const QDateTime before = store().index().last().updatedAt;
    clock().advance(std::chrono::seconds(10));

    const QList<StoredChatMessage> opened = store().loadMessages(record.id);
    store().saveMessages(opened, record.id);
    EXPECT_EQ(store().index().last().updatedAt, before);
    EXPECT_EQ(Store::lastActiveSessionSetting.stored(), uuidText(other.id));
}

} // namespace
