/*
 * Checks the chat directory against a store whose index and message files really exist on disk.
 * Sessions are seeded through the fixture and a save runs through the store; the directory is then
 * built on that same store, so its answers can be compared with the records and folders just made.
 */
#include "ChatSessionStoreFixture.h"

#include "services/chat/ChatSessionCodec.h"
#include "services/chat/ChatSessionDirectory.h"
#include "support/TestChatMessage.h"

#include <QDir>

namespace {

using ChatSessionDirectoryTest = ChatSessionStoreFixture;

// The directory answers from the store's files on disk: its folders with each chat's
// title and age, the newest chat with messages, and the prune of folders that are gone.
TEST_F(ChatSessionDirectoryTest, AnswersFromTheStoredChats)
{
    const QString weather = makeProject(QStringLiteral("Weather"));
    const QString notes = makeProject(QStringLiteral("Notes"));
    addSession(weather, 10, "[{}]");
    addSession(notes, 20, "[{}]");
    // The default content "[]" leaves this chat without messages until the save below fills it.
    const ChatSessionRecord newest = addSession(weather, 30);
    // Saving stamps the chat with the clock's time, which makes it the newest.
    clock().advance(std::chrono::minutes(1));
    store().saveMessages(ChatSessionCodec::store({testChatMessage(ChatMessageRole::user, QStringLiteral("Add a radar map")),
                                                  testChatMessage(ChatMessageRole::assistant, QStringLiteral("On it"))}),
                         newest.id, weather);
    clock().advance(std::chrono::minutes(5));
    ChatSessionDirectory directory(store());

    const QList<ChatDirectory::Folder> folders = directory.projectGroups();
    ASSERT_EQ(folders.size(), 2);
    // Notes comes first although Weather holds the newest chat: groups follow the folder name, not
    // the time.
    EXPECT_EQ(folders.at(0).projectPath, notes);
    EXPECT_EQ(folders.at(1).projectPath, weather);
    EXPECT_EQ(folders.at(1).displayName, QStringLiteral("Weather"));
    ASSERT_EQ(folders.at(1).sessions.size(), 2);
    EXPECT_EQ(folders.at(1).sessions.at(0).title, newest.title);
    // Both sides are worked out at the same clock time, 6 minutes after the start, so a chat from
    // second 10 is 350 seconds old.
    EXPECT_EQ(folders.at(1).sessions.at(1).age, ChatSessionStore::relativeTime(at(10)));
    EXPECT_EQ(directory.repositoryGroups().size(), 2);
    EXPECT_EQ(directory.normalizedProject(weather + QStringLiteral("/")), weather);

    const std::optional<ChatDirectory::StoredChat> chat = directory.newestStoredChat();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->projectPath, weather);
    ASSERT_EQ(chat->messages.size(), 2);
    EXPECT_EQ(chat->messages.at(0).text, QStringLiteral("Add a radar map"));

    ASSERT_TRUE(QDir(notes).removeRecursively());
    directory.pruneMissingProjectPaths();
    for (const ChatSessionRecord& record : store().index())
        EXPECT_NE(record.projectPath, notes);
}

TEST_F(ChatSessionDirectoryTest, NoChatWithMessagesIsNoNewestChat)
{
    addSession(makeProject(QStringLiteral("Weather")), 10);
    // The seeded file is "[]", which counts as having no messages, so the answer is empty even
    // though the index has a record.
    EXPECT_FALSE(ChatSessionDirectory(store()).newestStoredChat());
}

} // namespace
