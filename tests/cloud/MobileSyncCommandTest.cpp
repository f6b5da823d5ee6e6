#include "services/cloud/ChatSessionServerSync.h"

#include "RemoteTaskFixture.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "platform/Text.h"
#include "services/cloud/PullToTempWorkspace.h"

#include <QCoroTask>
#include <QDir>
#include <gtest/gtest.h>

namespace {

const QString kSyncPhone = QStringLiteral("\U0001F4F1");
const QString kUnresolved =
    QStringLiteral("Could not resolve cloud project for sync. Open the project from Cloud Projects first.");

QString syncingAnswer(const QString& name)
{
    return "**Syncing " + name + "** — pushing local temp edits to the server, then pulling the latest back.";
}

using Stored = QList<QPair<QString, QString>>; // (role, text)

// Sync commands from the phone against the vendor cloud fake, with an engine stand-in
// that must never be asked to run them.
class MobileSyncCommandTest : public RemoteTaskFixture {
protected:
    void SetUp() override
    {
        RemoteTaskFixture::SetUp();
        bindWithoutPolling();
    }

    void runOne(const QJsonObject& task) { run({task}); }

    // A session of the store made as the engine makes one.
    QUuid addSession(const std::optional<QString>& project, const QString& title, const Stored& messages = {})
    {
        ChatSessionRecord record;
        record.id = QUuid::createUuid();
        record.projectPath = ChatSessionStore::normalizedProject(project);
        record.title = title;
        record.createdAt = Clock::shared().now();
        record.updatedAt = record.createdAt;
        ChatSessionStore& store = ChatSessionStore::shared();
        QList<ChatSessionRecord> index = store.index();
        index.prepend(record);
        store.setIndex(index);
        QList<StoredChatMessage> stored;
        for (const auto& [role, text] : messages) {
            StoredChatMessage message;
            message.id = QUuid::createUuid();
            message.role = role;
            message.text = text;
            message.date = Clock::shared().now();
            stored.append(message);
        }
        store.saveMessages(stored, record.id);
        return record.id;
    }

    static Stored storedOf(const QUuid& id)
    {
        Stored found;
        for (const StoredChatMessage& message : ChatSessionFiles::readMessages(id).value_or(QList<StoredChatMessage>())) {
            EXPECT_TRUE(message.attachmentPaths.isEmpty() && !message.workItemKind && !message.canvasPath);
            found.append({message.role, message.text});
        }
        return found;
    }
    static std::optional<ChatSessionRecord> recordOf(const QUuid& id)
    {
        for (const ChatSessionRecord& record : ChatSessionStore::shared().index()) {
            if (record.id == id)
                return record;
        }
        return std::nullopt;
    }
    static QList<ChatSessionRecord> sessionsOf(const std::optional<QString>& project)
    {
        return ChatSessionStore::shared().sessions(project);
    }

};

} // namespace

TEST(MobileSyncPhraseTest, OnlyTheSyncPhrasesAreCommands)
{
    const struct {
        const char* text;
        bool command;
    } cases[] = {
        {"sync", true},
        {"  SYNC  ", true},
        {"📱 sync", true},
        {"[Shop] sync", true},
        {"Sync Project now", true},
        {"SYNC CLOUD PROJECT", true},
        {"please push temp edits to server", true},
        {"please pull cloud project", true},
        {"sync now", false},
        {"resync", false},
        {"synchronise the project", false},
        {"build the sync screen", false},
        {"[sync] build it", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChatSessionServerSync::isMobileSyncCommand(QString::fromUtf8(c.text)), c.command);
    }
}

TEST_F(MobileSyncCommandTest, ASyncWithoutAProjectLeavesThreeEntriesInTheNewestHomeChatAndPushes)
{
    const QUuid older = addSession(std::nullopt, "Older", {{"user", "hi"}});
    const QUuid newest = addSession(std::nullopt, "Newest", {{"user", "earlier"}});
    (void)older;

    runOne({{"text", "sync"}});

    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(storedOf(newest), (Stored{{"user", "earlier"},
                                        {"user", kSyncPhone + " sync"},
                                        {"assistant", syncingAnswer("")},
                                        {"assistant", kUnresolved}}));
    EXPECT_EQ(recordOf(newest)->title, "Newest");
    EXPECT_EQ(ChatSessionStore::shared().lastActiveSessionID(), newest);
    EXPECT_TRUE(sync.hasPendingPush());
    EXPECT_TRUE(logged("Studio sync appended mobile chat without running agent"));
}

TEST_F(MobileSyncCommandTest, ASyncPushesTheScratchEditsAndPullsTheServerBack)
{
    vendor.addProject({"Shop", "Shop", "multi", 3, {{"README.md", "# Shop"}, {"app.js", "old"}}});
    const QString folder = PullToTempWorkspace::tempFolder("Shop");

    // The first task opens the project; the agent (here: the test) edits a file there.
    runOne({{"text", "[Shop] look around"}});
    ASSERT_EQ(sent, (QList<SentRequest>{{"look around", folder}}));
    {
        QFile file(folder + "/app.js");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("new");
    }

    runOne({{"text", "[Shop] sync project"}, {"project_name", "Shop"}});

    EXPECT_EQ(sent, (QList<SentRequest>{{"look around", folder}}));
    EXPECT_EQ(vendor.project("Shop")->files.value("app.js"), "new");
    const QList<ChatSessionRecord> sessions = sessionsOf(folder);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].title, kSyncPhone + " sync project");
    const Stored stored = storedOf(sessions[0].id);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0], (QPair<QString, QString>{"user", kSyncPhone + " sync project"}));
    EXPECT_EQ(stored[1], (QPair<QString, QString>{"assistant", syncingAnswer("Shop")}));
    EXPECT_TRUE(stored[2].second.startsWith("**Sync complete**\n\n")) << stored[2].second.toStdString();
    EXPECT_TRUE(stored[2].second.endsWith("\n\nYour Mac temp folder now matches the server — the server remains the "
                                          "source of truth."));
    EXPECT_TRUE(stored[2].second.contains("Shop")) << stored[2].second.toStdString();
    EXPECT_EQ(readAll(folder + "/app.js"), "new");
}

TEST_F(MobileSyncCommandTest, ASyncTheServerRefusesEndsWithTheReason)
{
    vendor.addProject({"Shop", "Shop", "multi", 3, {{"README.md", "# Shop"}}});
    runOne({{"text", "[Shop] look around"}});
    const QString folder = PullToTempWorkspace::tempFolder("Shop");
    script(vendor, "pull", 500, {{"ok", false}});

    runOne({{"text", "[Shop] pull cloud project"}});

    const QList<ChatSessionRecord> sessions = sessionsOf(folder);
    ASSERT_EQ(sessions.size(), 1);
    const Stored stored = storedOf(sessions[0].id);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_TRUE(stored[2].second.startsWith("Sync failed: ")) << stored[2].second.toStdString();
    EXPECT_EQ(readAll(folder + "/README.md"), "# Shop");
}

TEST_F(MobileSyncCommandTest, OnlyTheChatOnlyAppendRetitlesANewChatAndANoteWithoutAChatStartsMobile)
{
    const QString folder = PullToTempWorkspace::tempFolder("Shop");
    QDir().mkpath(folder);
    const QUuid fresh = addSession(folder, "New chat");
    const QString line = kSyncPhone + " sync project and also tell me everything about the last build please";

    sync.appendMobileAssistantNote("a note", folder);
    EXPECT_EQ(recordOf(fresh)->title, "New chat");
    sync.appendMobileChatOnly(line, folder, "answer");
    EXPECT_EQ(recordOf(fresh)->title, Text::prefix(line, 48));
    EXPECT_EQ(storedOf(fresh), (Stored{{"assistant", "a note"}, {"user", line}, {"assistant", "answer"}}));

    // The chat went away while the sync ran: the note starts one of its own.
    ChatSessionStore::shared().deleteSession(fresh);
    sync.appendMobileAssistantNote("done", folder);
    const QList<ChatSessionRecord> sessions = sessionsOf(folder);
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].title, "Mobile");
    EXPECT_EQ(storedOf(sessions[0].id), (Stored{{"assistant", "done"}}));
    // A line for a project without chats starts one titled from the line.
    sync.appendMobileChatOnly(kSyncPhone + " sync", std::nullopt, "answer");
    ASSERT_FALSE(sessionsOf(std::nullopt).isEmpty());
    EXPECT_EQ(sessionsOf(std::nullopt).first().title, kSyncPhone + " sync");
}

TEST_F(MobileSyncCommandTest, AnUnreadableChatFileIsKeptAsideAndSecretsNeverReachTheChat)
{
    const QUuid broken = addSession(std::nullopt, "Broken");
    const QString path = ChatSessionFiles::messageFilePath(broken);
    ChatSessionStore::flush();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[{\"id\": \"not a message\"");
    }

    const QString secret = "password=hunter2secret";
    sync.appendMobileChatOnly(kSyncPhone + " sync " + secret, std::nullopt, "answer " + secret);

    const QStringList aside =
        QDir(ChatSessionFiles::baseDir()).entryList({broken.toString(QUuid::WithoutBraces).toUpper() + ".json.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(ChatSessionFiles::baseDir() + "/" + aside[0]), "[{\"id\": \"not a message\"");
    const Stored stored = storedOf(broken);
    ASSERT_EQ(stored.size(), 2);
    for (const auto& [role, text] : stored)
        EXPECT_FALSE(text.contains("hunter2")) << text.toStdString();
    EXPECT_FALSE(recordOf(broken)->title.contains("hunter2"));
}
