/*
 * Covers which chat and which project folder the store picks when the app has to resume. The
 * answer depends on the index, the sizes of the message files, the last-active settings and what
 * is on disk, so each test arranges those and asks the store. Expected winners are mostly placed
 * so that a simple "newest first" choice would give a different answer.
 */
#include "ChatSessionStoreFixture.h"

#include "services/foundation/DuziveInstallLayout.h"

#include <QDir>

namespace {

// Long enough to count as having messages, although it lacks the fields of a real one. Choosing a
// session looks at the file's length and does not decode it.
constexpr const char* kWithMessages = R"([{"some":"message"}])";

class ChatSessionStoreRestoreTest : public ChatSessionStoreFixture {
protected:
    // Reduces the answer to the identifier, so a test can compare it with a seeded record or with
    // no answer at all.
    std::optional<QUuid> bestId(const std::optional<QString>& project)
    {
        const auto best = store().bestSessionToRestore(project);
        return best ? std::optional<QUuid>(best->id) : std::nullopt;
    }
    void remember(const ChatSessionRecord& record)
    {
        // Stores the identifier in upper case without braces, the spelling the message files use
        // in their names.
        ChatSessionStore::lastActiveSessionSetting.set(record.id.toString(QUuid::WithoutBraces).toUpper());
    }
};

TEST_F(ChatSessionStoreRestoreTest, ProjectWithChats)
{
    const QString p = makeProject(QStringLiteral("P"));
    const QString q = makeProject(QStringLiteral("Q"));
    const ChatSessionRecord emptyNewest = addSession(p, 20, "[]");
    const ChatSessionRecord withMessages = addSession(p, 10, kWithMessages);
    const ChatSessionRecord ofQ = addSession(q, 30, kWithMessages);

    // A session with messages wins over a newer empty one.
    EXPECT_EQ(bestId(p), withMessages.id);
    // The remembered session wins over a session with messages...
    remember(emptyNewest);
    EXPECT_EQ(bestId(p), emptyNewest.id);
    // The tilde form of the path leads to the same project, so the argument is normalized before
    // it is compared with the records.
    EXPECT_EQ(bestId(QStringLiteral("~/DUZIVE/Projects/P")), emptyNewest.id);
    // ...but only when it belongs to the project asked for.
    remember(ofQ);
    // The remembered chat of Q is the newest of the three and has messages, yet P falls back to
    // its own chat with messages.
    EXPECT_EQ(bestId(p), withMessages.id);
}

TEST_F(ChatSessionStoreRestoreTest, ProjectWhoseChatsAreAllEmptyGetsItsNewest)
{
    const QString p = makeProject(QStringLiteral("P"));
    addSession(p, 10, "[]");
    const ChatSessionRecord newest = addSession(p, 20, "[]");
    // This Home chat is newer and has messages, but a project with chats of its own is answered
    // from those, even when they are all empty.
    addSession(QString(), 30, kWithMessages);
    EXPECT_EQ(bestId(p), newest.id);
}

TEST_F(ChatSessionStoreRestoreTest, HomeOrProjectWithoutChats)
{
    const QString p = makeProject(QStringLiteral("P"));
    const QString q = makeProject(QStringLiteral("Q"));
    const QString unused = makeProject(QStringLiteral("Unused"));
    const ChatSessionRecord homeEmpty = addSession(QString(), 50, "[]");
    const ChatSessionRecord qNewestWithMessages = addSession(q, 40, kWithMessages);
    const ChatSessionRecord pOlderWithMessages = addSession(p, 30, kWithMessages);
    // By time the order is P's empty chat at 60, Home's empty one at 50, Q's at 40 and P's other
    // at 30, so the newest with messages is Q's.
    const ChatSessionRecord pEmptyNewest = addSession(p, 60, "[]");

    // Nothing remembered: Home has no chat with messages, so the newest with messages
    // anywhere.
    EXPECT_EQ(bestId(std::nullopt), qNewestWithMessages.id);
    EXPECT_EQ(bestId(unused), qNewestWithMessages.id);
    // The remembered session, whatever its project.
    remember(pEmptyNewest);
    EXPECT_EQ(bestId(std::nullopt), pEmptyNewest.id);
    EXPECT_EQ(bestId(unused), pEmptyNewest.id);
    // A remembered session that is no longer in the index is passed over.
    ChatSessionStore::lastActiveSessionSetting.set(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // An empty path is treated like no path: both ask for Home.
    EXPECT_EQ(bestId(QString()), qNewestWithMessages.id);
    Q_UNUSED(homeEmpty);
    Q_UNUSED(pOlderWithMessages);
}

TEST_F(ChatSessionStoreRestoreTest, HomeChatWithMessagesWinsOverNewerChatsElsewhere)
{
    const QString q = makeProject(QStringLiteral("Q"));
    const ChatSessionRecord home = addSession(QString(), 10, kWithMessages);
    addSession(q, 40, kWithMessages);
    // Home's chat is 30 seconds older than Q's. Its own chats with messages are tried before those
    // of other projects.
    EXPECT_EQ(bestId(std::nullopt), home.id);
}

TEST_F(ChatSessionStoreRestoreTest, NoMessagesAnywhere)
{
    const QString p = makeProject(QStringLiteral("P"));
    const QString unused = makeProject(QStringLiteral("Unused"));
    const ChatSessionRecord homeOld = addSession(QString(), 10, "[]");
    const ChatSessionRecord homeNew = addSession(QString(), 20, "[]");
    const ChatSessionRecord pNewest = addSession(p, 30, "[]");

    // With no messages anywhere the two questions part ways: Home prefers its own newest, at 20,
    // over the newer chat at 30, while a project without chats takes the newest of the whole
    // index.
    EXPECT_EQ(bestId(std::nullopt), homeNew.id);          // the newest Home chat
    EXPECT_EQ(bestId(unused), pNewest.id);                // the newest of the whole index
    Q_UNUSED(homeOld);
}

TEST_F(ChatSessionStoreRestoreTest, EmptyIndexGivesNoAnswer)
{
    EXPECT_EQ(bestId(std::nullopt), std::nullopt);
    EXPECT_EQ(bestId(makeProject(QStringLiteral("P"))), std::nullopt);
    EXPECT_EQ(store().globalLatestSessionWithMessages(), std::nullopt);
}

TEST_F(ChatSessionStoreRestoreTest, EqualTimesKeepIndexOrder)
{
    const QString p = makeProject(QStringLiteral("P"));
    const ChatSessionRecord first = addSession(p, 10, kWithMessages);
    addSession(p, 10, kWithMessages);
    // Both chats have the same time and both have messages, so the one added first must win. An
    // unstable sort could swap them and make the restored chat change between runs.
    EXPECT_EQ(bestId(p), first.id);
    EXPECT_EQ(store().globalLatestSessionWithMessages()->id, first.id);
}

TEST_F(ChatSessionStoreRestoreTest, ProjectPathToRestore)
{
    const QString deleted = makeProject(QStringLiteral("Deleted"));
    const QString remembered = makeProject(QStringLiteral("Remembered"));
    const QString workspace = makeProject(QStringLiteral("Workspace"));
    // Without an Xcode project this folder exists but does not qualify as something to reopen.
    const QString plain = makeProject(QStringLiteral("Plain"), false);
    const QString template_ = makeProject(QStringLiteral("MyToneGenerator"), false);
    const QString recorder = makeProject(QStringLiteral("Memo"), false);
    QDir().mkpath(recorder + QStringLiteral("/Sources/Services"));
    // The recorder folder has no Xcode project and qualifies through this source file, so the case
    // below fails if the file is not in place.
    writeAll(recorder + QStringLiteral("/Sources/Services/RecordingEngine.swift"), "import AVFoundation\n");
    // This folder does have an Xcode project, so its name is the one thing that rules it out.
    const QString commandWord = makeProject(QStringLiteral("launch"));
    // The chat is seeded with "[]", so the index holds no chat with messages and the last fallback
    // has nothing to offer. That is why some cases can expect no answer.
    const ChatSessionRecord ofDeleted = addSession(deleted, 10);
    QDir(deleted).removeRecursively();

    struct Case {
        const char* name;
        QString record;
        std::optional<QString> rememberedProject;
        std::optional<QString> workspace;
        std::optional<QString> expected;
    };
    // Candidates are tried in a fixed order: the record's own project, then the remembered one,
    // then the workspace folder. A candidate that is missing or does not qualify passes the choice
    // on to the next. The last case returns the full path for a tilde path with a trailing slash.
    const QList<Case> cases{
        {"the record's own project", workspace, remembered, std::nullopt, workspace},
        {"deleted folder: the remembered project", deleted, remembered, workspace, remembered},
        {"then the workspace folder", deleted, std::nullopt, workspace, workspace},
        {"a folder without a project is passed over", plain, std::nullopt, workspace, workspace},
        {"a template folder counts", deleted, std::nullopt, template_, template_},
        {"so does the recorder template's engine", deleted, std::nullopt, recorder, recorder},
        {"a command word is never returned", commandWord, std::nullopt, std::nullopt, std::nullopt},
        {"nothing qualifies", plain, std::nullopt, plain, std::nullopt},
        {"the answer is a key", deleted, std::nullopt, QStringLiteral("~/DUZIVE/Projects/Workspace/"), workspace},
    };
    for (const Case& c : cases) {
        // The setting outlives a pass of the loop, so it is cleared first. Otherwise the project
        // remembered in one case would answer the next.
        ChatSessionStore::lastActiveProjectSetting.remove();
        if (c.rememberedProject)
            ChatSessionStore::lastActiveProjectSetting.set(*c.rememberedProject);
        // The seeded record serves as a template. Changing its copy leaves the index alone, so the
        // cases differ in nothing but the paths given.
        ChatSessionRecord record = ofDeleted;
        record.projectPath = c.record;
        EXPECT_EQ(store().bestProjectPathToRestore(record, c.workspace), c.expected) << c.name;
    }
}

TEST_F(ChatSessionStoreRestoreTest, ProjectPathFallsBackToTheNewestChatWithMessages)
{
    const QString plain = makeProject(QStringLiteral("Plain"), false);
    const QString older = makeProject(QStringLiteral("Older"));
    const QString newest = makeProject(QStringLiteral("Newest"));
    addSession(older, 10, kWithMessages);
    const ChatSessionRecord ofNewest = addSession(newest, 20, kWithMessages);
    const ChatSessionRecord ofPlain = addSession(plain, 30, "[]");

    // Plain has no project to open and nothing is remembered, so the project of the newest chat
    // with messages is taken, the one at 20 and not the one at 10.
    EXPECT_EQ(store().bestProjectPathToRestore(ofPlain, std::nullopt), newest);
    // The newest chat with messages is only taken when its own project can be opened.
    QDir(newest + QStringLiteral("/Newest.xcodeproj")).removeRecursively();
    // Older still has both a project and a chat with messages, yet it is not tried: the fallback
    // considers the single newest such chat and gives up if its folder does not qualify.
    EXPECT_EQ(store().bestProjectPathToRestore(ofPlain, std::nullopt), std::nullopt);
    Q_UNUSED(ofNewest);
}

} // namespace
