/*
 * Checks how ChatSessionCodec turns live chat messages into their stored form and back, names a
 * chat, and marks jobs that an earlier run left unfinished. Most tests send messages through
 * store() and restore(), some also through toJson() and fromJson(), and compare what is kept,
 * dropped or made anew. Others build stored messages by hand, to reach states that store() does
 * not write. Restoring gives new ids and takes dates from the clock, so tests compare contents and
 * expect these two to differ from the original. Marking is a separate step that must run after
 * restore(), on the restored rows.
 */
#include "support/TestChatMessage.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "services/chat/ChatSessionCodec.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

class ChatSessionCodecTest : public TestHomeFixture {
protected:
    // The fixed date differs from the test clock's time, so a restored message that carries the
    // clock's time cannot have taken it from here.
    static ChatMessage message(ChatMessage::Role role, const QString& text = QStringLiteral("text"))
    {
        return testChatMessage(role, text, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    }
    // Each call makes new ids, so two calls give unequal plans. To compare a plan after a round
    // trip, keep the payload that was stored.
    static PlanChoicePayload plan()
    {
        return PlanChoicePayload{QUuid::createUuid(), QStringLiteral("build a timer"),
                                 {PlanOption{QUuid::createUuid(), 1, QStringLiteral("Small"), QStringLiteral("x")}}};
    }
    // The date comes from the system clock, not the test clock, so it cannot be mistaken for the
    // date that restore() gives a work item.
    static AgentWorkItem workItem(std::optional<QString> path)
    {
        return AgentWorkItem{QUuid::createUuid(), AgentWorkItem::Kind::build, QStringLiteral("Build A"), path,
                             QStringLiteral("2 warnings"), QDateTime::currentDateTimeUtc()};
    }
    // Builds the stored side directly, without store(), so that tests can use role names and field
    // combinations that store() would not produce. Optional fields are left for the test to set.
    static StoredChatMessage stored(const QString& role)
    {
        return testStoredChatMessage(role, QStringLiteral("t"), QDateTime::fromSecsSinceEpoch(1'000'000'000, Qt::UTC));
    }
    // Makes a chat of user messages alone, with "New chat" as the fallback; an empty list
    // therefore tests the title of an empty chat.
    static QString title(const QStringList& userTexts)
    {
        QList<ChatMessage> messages;
        for (const QString& text : userTexts)
            messages.append(message(ChatMessage::Role::user, text));
        return ChatSessionCodec::title(messages, QStringLiteral("New chat"));
    }

    // restore() dates messages and work items by this clock, which lets the tests compare those
    // dates with now() exactly.
    TestClock::Scope clockScope;
};

TEST_F(ChatSessionCodecTest, EveryRoleStoresByNameAndRestoresToTheSameRole)
{
    for (const ChatMessage::Role role : allChatMessageRoles()) {
        const QList<StoredChatMessage> stored = ChatSessionCodec::store({message(role)});
        // A placeholder is the one role with no stored form. It has to be handled before the calls
        // to first() below, which need a list that is not empty.
        if (role == ChatMessage::Role::streaming) {
            EXPECT_TRUE(stored.isEmpty());
            continue;
        }
        ASSERT_EQ(stored.size(), 1);
        // The file holds the role's name, so a name that changes would no longer be recognized in
        // saved chats, and those messages would come back as assistant messages.
        EXPECT_EQ(stored.first().role, caseName(role));
        EXPECT_EQ(ChatSessionCodec::restore(stored).first().role, role) << caseName(role).toStdString();
    }
}

// The count that decides when a long chat moves on is the number store() keeps.
TEST_F(ChatSessionCodecTest, StoredCountIsTheNumberOfMessagesStored)
{
    // The chat grows by one role and one placeholder per round, so the two counts are compared at
    // every length. A user message followed by a placeholder, for example, is two messages but
    // counts as one.
    QList<ChatMessage> chat;
    for (const ChatMessage::Role role : allChatMessageRoles()) {
        chat.append(message(role));
        chat.append(message(ChatMessage::Role::streaming));
        EXPECT_EQ(ChatSessionCodec::storedCount(chat), ChatSessionCodec::store(chat).size()) << caseName(role).toStdString();
    }
    EXPECT_EQ(ChatSessionCodec::storedCount({}), 0);
}

TEST_F(ChatSessionCodecTest, RoleNamesOutsideTheTableRestoreAsAssistant)
{
    // Names are matched exactly, including case. "streaming" is a live role but has no place in a
    // file, so it is treated like an unknown name. An unknown name costs the message its role, not
    // its place in the chat.
    for (const char* name : {"system", "Assistant", "streaming", "", "USER"}) {
        EXPECT_EQ(ChatSessionCodec::restore({stored(QString::fromLatin1(name))}).first().role,
                  ChatMessage::Role::assistant)
            << name;
    }
}

TEST_F(ChatSessionCodecTest, StreamingPlaceholdersAreNotStored)
{
    EXPECT_TRUE(ChatSessionCodec::store({message(ChatMessage::Role::streaming)}).isEmpty());

    const ChatMessage user = message(ChatMessage::Role::user, QStringLiteral("hello"));
    const QList<StoredChatMessage> stored =
        ChatSessionCodec::store({user, message(ChatMessage::Role::streaming, QStringLiteral("…"))});
    ASSERT_EQ(stored.size(), 1);
    // The stored form does keep the original id and date, although restore() does not hand them
    // on.
    EXPECT_EQ(stored.first().id, user.id);
    EXPECT_EQ(stored.first().date, user.date);

    // Restoring makes a new message of now.
    const ChatMessage restored = ChatSessionCodec::restore(stored).first();
    EXPECT_NE(restored.id, user.id);
    EXPECT_EQ(restored.date, clockScope.clock().now());
    EXPECT_EQ(restored.text, QStringLiteral("hello"));
}

// DUZIVE's own words keep that mark through the file; a model's reply, and every
// message of a file from before the mark, reads as the model's and writes no key.
TEST_F(ChatSessionCodecTest, AppWrittenSurvivesTheFileAndIsAbsentOtherwise)
{
    ChatMessage own = message(ChatMessage::Role::assistant);
    own.appWritten = true;
    const ChatMessage model = message(ChatMessage::Role::assistant);
    const QList<StoredChatMessage> stored = ChatSessionCodec::store({own, model});
    // The key is written only when the mark is set, so reading must take a missing key as false.
    EXPECT_TRUE(stored[0].toJson().value(QStringLiteral("appWritten")).toBool());
    EXPECT_FALSE(stored[1].toJson().contains(QStringLiteral("appWritten")));

    QList<StoredChatMessage> reread;
    // fromJson() can fail, and its result is used here without a check because toJson() has just
    // written the object.
    for (const StoredChatMessage& one : stored)
        reread.append(*StoredChatMessage::fromJson(one.toJson()));
    const QList<ChatMessage> restored = ChatSessionCodec::restore(reread);
    EXPECT_TRUE(restored[0].appWritten);
    EXPECT_FALSE(restored[1].appWritten);
}

// A reply's failure kind is kept with it and read back as kept, whatever its words; a
// reply from a file written before kinds were kept is given the kind its words report.
TEST_F(ChatSessionCodecTest, FailureKindsSurviveTheFileAndOldRepliesAreGivenTheirs)
{
    // Nothing in these words reports a failure, so the kind can come back only from the stored
    // key.
    ChatMessage quiet = message(ChatMessage::Role::assistant, QStringLiteral("Retrying with the other model."));
    quiet.failure = ChatFailureKind::quiet;
    // The same words without a stored kind are read as recoverable further down. Getting failed
    // back here shows that the stored kind wins over the words.
    ChatMessage kept = message(ChatMessage::Role::assistant, QStringLiteral("⚠️ Scheme not found"));
    kept.failure = ChatFailureKind::failed;
    const ChatMessage plain = message(ChatMessage::Role::assistant, QStringLiteral("All done."));
    const QList<StoredChatMessage> written = ChatSessionCodec::store({quiet, kept, plain});
    EXPECT_EQ(written[0].toJson().value(QStringLiteral("failure")).toString(), QStringLiteral("quiet"));
    EXPECT_EQ(written[1].toJson().value(QStringLiteral("failure")).toString(), QStringLiteral("failed"));
    EXPECT_FALSE(written[2].toJson().contains(QStringLiteral("failure")));

    QList<StoredChatMessage> reread;
    for (const StoredChatMessage& one : written)
        reread.append(*StoredChatMessage::fromJson(one.toJson()));
    // From before the kinds: three replies and a user's message without one.
    for (const char* text : {"Error: no model answered", "⚠️ Scheme not found", "❌ Disk full"}) {
        // No failure is set on these, so restore() goes by how the text begins: "Error:" gives
        // quiet, the warning sign recoverable and the cross failed.
        StoredChatMessage old = stored("assistant");
        old.text = QString::fromUtf8(text);
        reread.append(old);
    }
    // Begins like a failed reply but comes from the user. Only replies are given a kind by their
    // words, so this one stays none.
    StoredChatMessage user = stored("user");
    user.text = QStringLiteral("Error: in my code");
    reread.append(user);

    QList<ChatFailureKind> kinds;
    for (const ChatMessage& restored : ChatSessionCodec::restore(reread))
        kinds.append(restored.failure);
    // In the order of reread: the three written replies, the three old ones, then the user's
    // message. The third has no key either, and "All done." reports no failure, hence none.
    EXPECT_EQ(kinds, (QList<ChatFailureKind>{ChatFailureKind::quiet, ChatFailureKind::failed, ChatFailureKind::none,
                                             ChatFailureKind::quiet, ChatFailureKind::recoverable,
                                             ChatFailureKind::failed, ChatFailureKind::none}));
}

TEST_F(ChatSessionCodecTest, PlanChoiceIsKeptOnlyOnPlanChoiceMessages)
{
    ChatMessage assistant = message(ChatMessage::Role::assistant);
    assistant.planChoice = plan();
    assistant.planChoiceResolved = true;
    assistant.planChoiceSelectionLabel = QStringLiteral("Small");
    const StoredChatMessage fromAssistant = ChatSessionCodec::store({assistant}).first();
    EXPECT_FALSE(fromAssistant.planChoice);
    // This is an optional flag, so the check is that no value was stored at all; a stored false
    // would fail it.
    EXPECT_FALSE(fromAssistant.planChoiceResolved);
    EXPECT_FALSE(fromAssistant.planChoiceSelectionLabel);

    ChatMessage offer = message(ChatMessage::Role::planChoice);
    offer.planChoice = plan();
    const StoredChatMessage unanswered = ChatSessionCodec::store({offer}).first();
    EXPECT_EQ(unanswered.planChoice, offer.planChoice);
    // An offer writes its flag even while unanswered. Comparing with false passes only if a value
    // is present, unlike a plain check for falsehood.
    EXPECT_EQ(unanswered.planChoiceResolved, false);

    offer.planChoiceResolved = true;
    offer.planChoiceSelectionLabel = QStringLiteral("Small");
    const ChatMessage restored = ChatSessionCodec::restore(ChatSessionCodec::store({offer})).first();
    EXPECT_EQ(restored.planChoice, offer.planChoice);
    EXPECT_TRUE(restored.planChoiceResolved);
    EXPECT_EQ(restored.planChoiceSelectionLabel, QStringLiteral("Small"));

    // An offer without the flag must read as unanswered, so that its choice stays open.
    StoredChatMessage withoutResolved = stored(QStringLiteral("planChoice"));
    withoutResolved.planChoice = plan();
    EXPECT_FALSE(ChatSessionCodec::restore({withoutResolved}).first().planChoiceResolved);

    // Stored plan fields on another role are not read back.
    StoredChatMessage elsewhere = stored(QStringLiteral("assistant"));
    // store() drops plan fields on an assistant message, so they are set by hand here to show that
    // restore() checks the role as well.
    elsewhere.planChoice = plan();
    elsewhere.planChoiceResolved = true;
    const ChatMessage other = ChatSessionCodec::restore({elsewhere}).first();
    EXPECT_FALSE(other.planChoice);
    EXPECT_FALSE(other.planChoiceResolved);
}

TEST_F(ChatSessionCodecTest, WorkItemIsKeptOnlyOnWorkTraceMessages)
{
    ChatMessage trace = message(ChatMessage::Role::workTrace);
    trace.workItem = workItem(QStringLiteral("/p/A"));
    // The work item is flattened into separate workItem fields, with its kind stored by name.
    const StoredChatMessage s = ChatSessionCodec::store({trace}).first();
    EXPECT_EQ(s.workItemKind, QStringLiteral("build"));
    EXPECT_EQ(s.workItemLabel, QStringLiteral("Build A"));
    EXPECT_EQ(s.workItemPath, QStringLiteral("/p/A"));
    EXPECT_EQ(s.workItemDetail, QStringLiteral("2 warnings"));
    const ChatMessage back = ChatSessionCodec::restore({s}).first();
    ASSERT_TRUE(back.workItem);
    EXPECT_EQ(back.workItem->kind, AgentWorkItem::Kind::build);
    EXPECT_EQ(back.workItem->label, QStringLiteral("Build A"));
    EXPECT_EQ(back.workItem->path, QStringLiteral("/p/A"));
    EXPECT_EQ(back.workItem->detail, QStringLiteral("2 warnings"));
    // The item's id is not carried over; the restored item gets a new one, so it cannot be used to
    // find the item again after a reopen.
    EXPECT_NE(back.workItem->id, trace.workItem->id);

    trace.workItem = workItem(std::nullopt);
    EXPECT_FALSE(ChatSessionCodec::store({trace}).first().workItemPath);
    // A work trace may have no item, and store() must cope with that. The tool log below has one,
    // but its role does not allow it to be stored.
    ChatMessage noItem = message(ChatMessage::Role::workTrace);
    EXPECT_FALSE(ChatSessionCodec::store({noItem}).first().workItemKind);
    ChatMessage toolLog = message(ChatMessage::Role::toolLog);
    toolLog.workItem = workItem(std::nullopt);
    EXPECT_FALSE(ChatSessionCodec::store({toolLog}).first().workItemKind);
}

TEST_F(ChatSessionCodecTest, StoredWorkItemsThatDoNotResolveAreDropped)
{
    struct Case {
        const char* name;
        std::optional<QString> kind;
        std::optional<QString> label;
        std::optional<QString> detail;
        bool hasItem;
        QString expectedDetail;
    };
    // Kind and label are both required, and the kind must be a known name; detail may be missing
    // and then reads as an empty string. Where the item is dropped, the message itself still comes
    // back.
    const QList<Case> cases{
        {"unknown kind", QStringLiteral("compile"), QStringLiteral("x"), std::nullopt, false, {}},
        {"no label", QStringLiteral("build"), std::nullopt, QStringLiteral("d"), false, {}},
        {"no kind", std::nullopt, QStringLiteral("x"), std::nullopt, false, {}},
        {"no detail", QStringLiteral("build"), QStringLiteral("Build"), std::nullopt, true, QString()},
        {"every kind name works", QStringLiteral("worker"), QStringLiteral("W"), QStringLiteral("d"), true,
         QStringLiteral("d")},
    };
    for (const Case& c : cases) {
        StoredChatMessage s = stored(QStringLiteral("workTrace"));
        s.workItemKind = c.kind;
        s.workItemLabel = c.label;
        s.workItemDetail = c.detail;
        const ChatMessage m = ChatSessionCodec::restore({s}).first();
        // Must stop the test on a mismatch, since the checks below read the item without asking
        // again whether it is there.
        ASSERT_EQ(m.workItem.has_value(), c.hasItem) << c.name;
        if (c.hasItem) {
            EXPECT_EQ(m.workItem->detail, c.expectedDetail) << c.name;
            // The date is the clock's, not the stored message's date of 1,000,000,000 seconds.
            EXPECT_EQ(m.workItem->date, clockScope.clock().now());
        }
    }
}

TEST_F(ChatSessionCodecTest, TextsAreRedactedAndStayMasked)
{
    ChatMessage m = message(ChatMessage::Role::user, QStringLiteral("my password: hunter2secret ok"));
    const StoredChatMessage s = ChatSessionCodec::store({m}).first();
    // The masking happens in store(), before anything reaches a file. Since the stored text is all
    // that restore() has, the original words cannot come back.
    EXPECT_TRUE(s.text.contains(QStringLiteral("[SECRET_REDACTED]")));
    EXPECT_FALSE(s.text.contains(QStringLiteral("hunter2secret")));
    EXPECT_EQ(ChatSessionCodec::restore({s}).first().text, s.text);

    ChatMessage trace = message(ChatMessage::Role::workTrace);
    trace.workItem = workItem(std::nullopt);
    // The detail is a field of its own beside the message text, so it has to be masked separately.
    trace.workItem->detail = QStringLiteral("password=hunter2secret");
    EXPECT_FALSE(ChatSessionCodec::store({trace}).first().workItemDetail->contains(QStringLiteral("hunter2secret")));
}

TEST_F(ChatSessionCodecTest, AttachmentsThatStillExistComeBack)
{
    const QString file = testHome.path(QStringLiteral("notes.txt"));
    const QString folder = testHome.path(QStringLiteral("assets"));
    const QString deleted = testHome.path(QStringLiteral("gone.txt"));
    // Opening for writing is enough to create an empty file; the temporary QFile closes it at the
    // end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    QDir().mkpath(folder);
    QFile(deleted).open(QIODevice::WriteOnly);

    ChatMessage m = message(ChatMessage::Role::user);
    // The folder flag is read while all three paths exist, before one of them is removed.
    for (const QString& path : {file, deleted, folder})
        m.attachments.append(ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), QFileInfo(path).isDir()});
    const StoredChatMessage s = ChatSessionCodec::store({m}).first();
    EXPECT_EQ(s.attachmentPaths, (QStringList{file, deleted, folder}));

    // Removed after store() and before restore(), so the check for existence has to take place on
    // restoring. The remaining two keep their order, and the folder moves from index 2 to 1.
    QFile::remove(deleted);
    const QList<ChatAttachment> back = ChatSessionCodec::restore({s}).first().attachments;
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(0).url, QUrl::fromLocalFile(file));
    EXPECT_FALSE(back.at(0).isDirectory);
    EXPECT_EQ(back.at(1).url, QUrl::fromLocalFile(folder));
    // attachmentPaths holds bare paths, so whether one is a folder has to be found out again from
    // the disk.
    EXPECT_TRUE(back.at(1).isDirectory);
    EXPECT_NE(back.at(0).id, m.attachments.at(0).id);
}

TEST_F(ChatSessionCodecTest, CanvasAndMediaPaths)
{
    const QString canvas = testHome.path(QStringLiteral("main.swift"));
    QFile file(canvas);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("print(\"héllo\")\n");
    file.close();
    const QString notUtf8 = testHome.path(QStringLiteral("binary.swift"));
    QFile binary(notUtf8);
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The byte 0xff cannot occur in UTF-8, so this file exists and opens but does not decode as
    // text.
    binary.write("\xff\xfe\x00broken", 9);
    binary.close();

    ChatMessage m = message(ChatMessage::Role::canvas);
    m.canvasPath = canvas;
    // Differs from the file on purpose: the restored content can then be seen to come from the
    // disk, not from the live message.
    m.canvasContent = QStringLiteral("not stored");
    m.mediaPath = QStringLiteral("/p/cat.png");
    m.jobID = QUuid::createUuid();
    const StoredChatMessage s = ChatSessionCodec::store({m}).first();
    EXPECT_EQ(s.canvasPath, canvas);
    EXPECT_EQ(s.mediaPath, QStringLiteral("/p/cat.png"));
    EXPECT_FALSE(s.toJson().contains(QStringLiteral("canvasContent")));

    const ChatMessage back = ChatSessionCodec::restore({s}).first();
    EXPECT_EQ(back.canvasContent, QStringLiteral("print(\"héllo\")\n"));
    EXPECT_EQ(back.mediaPath, QStringLiteral("/p/cat.png"));
    // A canvas message does not get its job back, whereas job progress and job completion rows do,
    // because marking interrupted jobs relies on it.
    EXPECT_FALSE(back.jobID);

    // One file cannot be decoded and the other does not exist. Both leave the content empty but
    // keep the path, so the message still names its file.
    for (const QString& unreadable : {notUtf8, testHome.path(QStringLiteral("missing.swift"))}) {
        StoredChatMessage other = s;
        other.canvasPath = unreadable;
        const ChatMessage restored = ChatSessionCodec::restore({other}).first();
        EXPECT_EQ(restored.canvasPath, unreadable);
        EXPECT_FALSE(restored.canvasContent) << unreadable.toStdString();
    }
}

TEST_F(ChatSessionCodecTest, Titles)
{
    const QString s48 = QString(48, u'a');
    // 48 characters as the user sees them, though more UTF-16 units.
    const QString emoji48 = QString(47, u'b') + QStringLiteral("👍🏽");
    struct Case {
        QStringList texts;
        QString expected;
    };
    // The title is the first line with text in the first message that has any, trimmed. A leading
    // path under /Users/ or /home/ is removed, or gives its last part if nothing else follows;
    // /tmp and lower-case /users are left alone. At 48 characters a title stays whole; at 49 it is
    // cut to 48 and an ellipsis is added.
    const QList<Case> cases{
        {{}, QStringLiteral("New chat")},
        {{QStringLiteral("   "), QStringLiteral(" \n\t")}, QStringLiteral("New chat")},
        {{QStringLiteral("   "), QStringLiteral("hello world")}, QStringLiteral("hello world")},
        {{QStringLiteral("\n\n  \t first line \nsecond")}, QStringLiteral("first line")},
        {{QStringLiteral("a\r\nb")}, QStringLiteral("a")},
        {{QStringLiteral("/Users/me/Projects/App fix the crash on launch")}, QStringLiteral("fix the crash on launch")},
        {{QStringLiteral("/home/me/Projects/App fix it")}, QStringLiteral("fix it")},
        {{QStringLiteral("/Users/me/Projects/App")}, QStringLiteral("App")},
        {{QStringLiteral("/Users/me/Projects/App/")}, QStringLiteral("App")},
        {{QStringLiteral("/Users/me/A /Users/me/B")}, QStringLiteral("B")},
        {{QStringLiteral("/tmp/x fix it")}, QStringLiteral("/tmp/x fix it")},
        {{QStringLiteral("/users/me/App fix")}, QStringLiteral("/users/me/App fix")},
        {{s48}, s48},
        {{s48 + QStringLiteral("b")}, s48 + QStringLiteral("…")},
        {{emoji48}, emoji48},
        {{emoji48 + QStringLiteral("c")}, emoji48 + QStringLiteral("…")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(title(c.texts), c.expected) << c.texts.join(QStringLiteral("|")).toStdString();

    // Only user messages count.
    EXPECT_EQ(ChatSessionCodec::title({message(ChatMessage::Role::assistant, QStringLiteral("hi"))},
                                      QStringLiteral("fallback")),
              QStringLiteral("fallback"));
}

TEST_F(ChatSessionCodecTest, StoredMessagesGiveTheSameTitle)
{
    // The title of the stored form must equal that of the live form, so a chat keeps its name when
    // it is reopened. Here both should skip the greeting and remove the path, leaving "make it
    // blue".
    const QList<ChatMessage> live{message(ChatMessage::Role::assistant, QStringLiteral("Hi!")),
                                  message(ChatMessage::Role::user, QStringLiteral("/Users/me/App make it blue"))};
    EXPECT_EQ(ChatSessionCodec::title(ChatSessionCodec::store(live), QStringLiteral("New chat")),
              ChatSessionCodec::title(live, QStringLiteral("New chat")));
}

} // namespace

// No job outlives the program: a progress row that said a job runs or waits comes back
// saying it was interrupted; other rows, and the same words in other roles, stay.
// Rows come back as they were saved; only the marking of an earlier run's unfinished
// jobs rewrites them, and only the rows that announced work whose end never followed.
TEST_F(ChatSessionCodecTest, ProgressRowsOfRunningOrQueuedJobsAreMarkedInterruptedOnlyWhenTheirEndNeverFollowed)
{
    struct Case {
        const char* role;
        QString stored;
        QString marked;
    };
    // A known opening such as "Background running:" is replaced, and the tail "— running in
    // parallel" is cut. A running row without such an opening keeps all its words after the
    // symbol. A row already marked stays as it is, so marking twice does not add a second mark.
    const Case cases[] = {
        {"jobProgress", "🔄 Background running: Worker 1/6 · Scaffold", "⏹ Interrupted: Worker 1/6 · Scaffold"},
        {"jobProgress", "🔄 **Hyper W 3/8** · builds the UI — running in parallel",
         "⏹ Interrupted: **Hyper W 3/8** · builds the UI"},
        {"jobProgress", "📋 Queued background job: add a settings page", "⏹ Interrupted: add a settings page"},
        {"jobProgress", "🔄 Running agent loop with tools…", "⏹ Interrupted: Running agent loop with tools…"},
        {"jobProgress", "⏹ Interrupted: add a settings page", "⏹ Interrupted: add a settings page"},
        {"jobProgress", "✓ Build succeeded", "✓ Build succeeded"},
        {"jobProgress", "⚠️ Build failed — see log", "⚠️ Build failed — see log"},
        {"assistant", "🔄 Background running: Worker 1/6 · Scaffold", "🔄 Background running: Worker 1/6 · Scaffold"},
        {"user", "📋 Queued background job: x", "📋 Queued background job: x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        StoredChatMessage s = stored(QString::fromLatin1(c.role));
        s.text = c.stored;
        QList<ChatMessage> rows = ChatSessionCodec::restore({s});
        EXPECT_EQ(rows.first().text, c.stored);
        // The rows are changed in place, and the result is the number rewritten. Each case is a
        // chat of one row, so no result can follow it and a running job always counts as
        // unfinished.
        EXPECT_EQ(ChatSessionCodec::markInterruptedJobs(rows), c.marked == c.stored ? 0 : 1);
        EXPECT_EQ(rows.first().text, c.marked);
    }

    // What followed a row: its job's card (by the job it names), or for a row that names
    // none (saved before rows did), any result.
    const QUuid ended = QUuid::createUuid();
    const QUuid open = QUuid::createUuid();
    // Needs no capture because stored() is static. Without a job it stands for a row saved before
    // rows named their jobs.
    const auto row = [](const char* role, const char* text, std::optional<QUuid> job) {
        StoredChatMessage s = stored(QString::fromLatin1(role));
        s.text = QString::fromUtf8(text);
        s.jobID = job;
        return s;
    };
    // Row 0 names no job, so the later result in row 3 is enough to end it. Row 1 is ended by the
    // card of its own job. Row 2 names another job, whose card never came, and row 4 has no result
    // after it, so these two are marked.
    QList<ChatMessage> rows = ChatSessionCodec::restore({
        row("jobProgress", "🔄 Running agent loop with tools…", std::nullopt),
        row("jobProgress", "🔄 Background running: W1", ended),
        row("jobProgress", "🔄 Background running: W2", open),
        row("jobComplete", "✅ BACKGROUND JOB COMPLETE: W1", ended),
        row("jobProgress", "📋 Queued background job: W3", std::nullopt),
    });
    // The card has to keep its job through restore(), or row 1 could not be matched with it.
    EXPECT_EQ(rows.at(3).jobID, ended);
    EXPECT_EQ(ChatSessionCodec::markInterruptedJobs(rows), 2);
    QStringList texts;
    for (const ChatMessage& m : rows)
        texts << m.text;
    EXPECT_EQ(texts, (QStringList{"🔄 Running agent loop with tools…", "🔄 Background running: W1",
                                  "⏹ Interrupted: W2", "✅ BACKGROUND JOB COMPLETE: W1",
                                  "⏹ Interrupted: W3"}));
    // The job a row names is kept in the file.
    EXPECT_EQ(ChatSessionCodec::store(rows).at(2).jobID, open);
    // Marking rewrites the text but leaves the job in place, and it also survives the step through
    // JSON.
    EXPECT_EQ(StoredChatMessage::fromJson(ChatSessionCodec::store(rows).at(2).toJson())->jobID, open);
}
