/*
 * Drives the two conversational replies of a foreground run, the Ask-mode one and the plain chat
 * one, against a scripted model server. Each test builds a run with a chosen mode and prompt kind,
 * hands it to the chat replies and reads the outcome from the chat rows, thinking lines,
 * activities and progress. A true result means the request was answered here; false leaves it for
 * another route. With the server failing, the two differ: Ask mode falls back on a fixed local
 * text, while the chat reply passes the request on.
 */
#include "engine/runs/routes/ForegroundRouteFixture.h"

#include "services/chat/ChatSelfLearnStore.h"
#include "services/engine/runs/ChatReplyWording.h"
#include "services/understanding/LocalIntentRouter.h"

#include "support/RunPartsSeed.h"

#include <QUrl>

namespace {

using PromptKind = PromptIntentRouter::Kind;

// The three offline texts are written out in full and compared whole, so a change to the wording
// has to be made here too.
const QString kCasualText
    = QStringLiteral("I'm here — servers are catching up in the background. What would you like to work on?");
const QString kIdeaText = QStringLiteral(
    "Good question. I'm reconnecting to the AI server quietly — try again in a moment, or turn **Auto** on in the "
    "model menu so I pick the best available route.\n\nMeanwhile, local tools on this computer still work if you say "
    "**build** or **create** something concrete.");
const QString kOtherText = QStringLiteral(
    "I'm on it — reconnecting in the background. Local tools on this computer still run if you need a build or file change.");

class ChatReplyRoutesTest : public ForegroundRouteFixture {
protected:
    // Mode and prompt kind are set straight on the run, so a test can pair them with a prompt
    // whose words suggest something else.
    std::shared_ptr<ForegroundRun> chatRun(const QString& prompt, AgentChatMode mode, PromptKind kind)
    {
        auto run = makeRun(prompt);
        run->chatMode = mode;
        run->reading.promptKind = kind;
        return run;
    }

    bool reply(const std::shared_ptr<ForegroundRun>& run) { return QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().chatReplies().run(run)); }

    // Chat requests get an HTTP 500 from here on, so the server is reached but gives no usable
    // answer.
    void modelDown() { model.http().setReply("POST", "/api/chat", FakeHttpServer::json("{}", 500)); }

    bool askLineShown() const
    {
        return thinkingTexts().contains(QStringLiteral("Ask mode — chatting without tools"));
    }

    // Only builds the value and creates no file on disk, so the tests depend on the path's name
    // and the folder flag alone.
    static ChatAttachment attachment(const QString& path, bool folder = false)
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), folder};
    }
};

} // namespace

// The casual test comes first, so a casual prompt that mentions "what if" or "plan" gets
// the first text.
TEST_F(ChatReplyRoutesTest, OfflineTextFollowsWhatThePromptSoundsLike)
{
    struct Case {
        QString prompt;
        bool casual;
        QString text;
    };
    // The second prompt has the words "What if" and is still casual. "IDEA" in capitals shows that
    // case does not matter, and the last prompt is neither casual nor an idea, so it falls through
    // to the third text.
    const QList<Case> cases{
        {QStringLiteral("hey there"), true, kCasualText},
        {QStringLiteral("What if we used Rust instead"), true, kCasualText},
        {QStringLiteral("Create a plan for the database migration"), false, kIdeaText},
        {QStringLiteral("write down my IDEA for the app"), false, kIdeaText},
        {QStringLiteral("rename the folder downloads to archive"), false, kOtherText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        // Guards the table itself: if the router's view of a prompt changes, the case stops here
        // rather than failing later on a puzzling text. The router is given the lower-cased
        // prompt, the wording function the prompt as typed.
        ASSERT_EQ(LocalIntentRouter::looksLikeCasualChat(c.prompt.toLower()), c.casual);
        EXPECT_EQ(ChatReplyWording::gentleOfflineChatReply(c.prompt), c.text);
    }
}

// Which reply a request gets: Ask mode answers everything, even an action; elsewhere a
// question that is no action gets the Ask-mode reply with its thinking line, a
// non-question that is no action the chat reply without it, and an action neither.
TEST_F(ChatReplyRoutesTest, ChatModeAndPromptKindChooseTheReply)
{
    struct Case {
        QString prompt;
        AgentChatMode mode;
        PromptKind kind;
        std::optional<QString> detail; // the reply's activity detail; none: no reply
    };
    const QList<Case> cases{
        {QStringLiteral("build a todo app"), AgentChatMode::ask, PromptKind::action, QStringLiteral("Ask mode")},
        {QStringLiteral("why do stars twinkle?"), AgentChatMode::multitask, PromptKind::question,
         QStringLiteral("Ask mode")},
        {QStringLiteral("tell me about the northern lights"), AgentChatMode::multitask, PromptKind::action,
         QStringLiteral("Chat")},
        {QStringLiteral("build a todo app"), AgentChatMode::multitask, PromptKind::action, std::nullopt},
        // A question that asks for work is no Ask-mode matter outside the Ask mode.
        {QStringLiteral("implement the admin panel?"), AgentChatMode::plan, PromptKind::question, std::nullopt},
    };
    model.alwaysText(QStringLiteral("Here you go."));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        // All cases share one engine, so rows, thinking lines and activities are emptied to keep
        // one case's output out of the next one's checks.
        engine->chatRows().setMessages({});
        engine->activity().setThinkingLines({});
        engine->activity().setActivities({});
        // The recorded model conversations are not cleared between cases, so the check below
        // compares with this count instead of with zero.
        const qsizetype callsBefore = model.conversations().size();
        const auto run = chatRun(c.prompt, c.mode, c.kind);

        EXPECT_EQ(reply(run), c.detail.has_value());

        // An absent detail never equals a string, so the cases without a reply also expect no
        // Ask-mode line.
        EXPECT_EQ(askLineShown(), c.detail == QStringLiteral("Ask mode"));
        if (!c.detail) {
            // Stepping aside must cost nothing: no model call and no chat row.
            EXPECT_EQ(model.conversations().size(), callsBefore);
            EXPECT_TRUE(assistantTexts().isEmpty());
            continue;
        }
        EXPECT_EQ(assistantTexts(), QStringList{QStringLiteral("Here you go.")});
        const std::optional<AgentActivity> row = activity(QStringLiteral("Reply"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->icon, QStringLiteral("bubble.left.fill"));
        EXPECT_EQ(row->detail, c.detail);
        EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Complete"), QStringLiteral("Reply ready")));
        EXPECT_EQ(engine->live().jobProgress().modelName, QStringLiteral("Route Model"));
        // The answer goes into the chat rows; the run's own result text stays unset even though
        // the reply succeeded.
        EXPECT_EQ(run->resultText, std::nullopt);
        EXPECT_FALSE(run->failed);
        // The prompt as typed reaches the model.
        EXPECT_EQ(model.conversations().last().last().value("content"), c.prompt);
    }
}

// A picture needs the tools that read it: both replies step aside, in every chat mode.
// A folder is no picture, whatever its name.
TEST_F(ChatReplyRoutesTest, AnAttachedImageSkipsBothReplies)
{
    model.alwaysText(QStringLiteral("Here you go."));
    // The names cover an upper-case ending and two less common picture formats.
    for (const QString& name : {QStringLiteral("shot.PNG"), QStringLiteral("photo.heic"), QStringLiteral("scan.tif")}) {
        SCOPED_TRACE(name.toStdString());
        auto run = chatRun(QStringLiteral("what is in this picture?"), AgentChatMode::ask, PromptKind::question);
        // The picture is second, after a plain text file, so looking at the first attachment alone
        // would miss it.
        run->attachments = {attachment(home.path(QStringLiteral("notes.txt"))), attachment(home.path(name))};

        EXPECT_FALSE(reply(run));
    }
    // Nothing was cleared inside the loop, so these checks cover all three names at once.
    EXPECT_TRUE(model.conversations().isEmpty());
    EXPECT_TRUE(assistantTexts().isEmpty());
    EXPECT_FALSE(askLineShown());

    auto folderRun = chatRun(QStringLiteral("what is in this folder?"), AgentChatMode::ask, PromptKind::question);
    // Named like a picture but flagged as a folder, which is what lets the reply go ahead.
    folderRun->attachments = {attachment(home.path(QStringLiteral("album.png")), true)};
    EXPECT_TRUE(reply(folderRun));
    EXPECT_EQ(assistantTexts(), QStringList{QStringLiteral("Here you go.")});
}

// With the model unreachable an Ask-mode request still ends "Complete" with the calm
// local text; a casual one is remembered as a good casual exchange.
TEST_F(ChatReplyRoutesTest, AskModeWithoutAModelAnswersLocally)
{
    modelDown();
    const QString casual = QStringLiteral("what if we moved to the mountains?");
    // The local text and the learned tone below both rest on this prompt being read as casual.
    ASSERT_TRUE(LocalIntentRouter::looksLikeCasualChat(casual));
    const auto run = chatRun(casual, AgentChatMode::ask, PromptKind::question);
    // The intent set here is what the learned entry reports further down as "question".
    run->reading.intent.kind = MasterTaskIntent::Kind{MasterTaskIntent::KindTag::question, {}};

    EXPECT_TRUE(reply(run));

    EXPECT_EQ(assistantTexts(), QStringList{kCasualText});
    // The local text is shown without a "Reply" activity; only the progress detail tells it from a
    // model's answer.
    EXPECT_FALSE(activity(QStringLiteral("Reply")));
    EXPECT_EQ(progress(), std::make_tuple(1.0, QStringLiteral("Complete"), QStringLiteral("Local reply")));
    EXPECT_FALSE(run->failed);
    const QList<ChatSelfLearnStore::Entry> learned = ChatSelfLearnStore::load();
    ASSERT_FALSE(learned.isEmpty());
    EXPECT_EQ(learned.first().promptPrefix, casual);
    EXPECT_EQ(learned.first().intentKind, QStringLiteral("question"));
    EXPECT_TRUE(learned.first().success);
    EXPECT_EQ(learned.first().tone, QStringLiteral("casual"));

    // Not casual: the plain text, and nothing is learned as a success.
    engine->chatRows().setMessages({});
    const QString task = QStringLiteral("rename the folder downloads to archive");
    EXPECT_TRUE(reply(chatRun(task, AgentChatMode::ask, PromptKind::action)));
    EXPECT_EQ(assistantTexts(), QStringList{kOtherText});
    // An entry that records this prompt as a failure would be allowed. Only one that marks it as a
    // success is ruled out, wherever it stands in the store.
    for (const ChatSelfLearnStore::Entry& entry : ChatSelfLearnStore::load())
        EXPECT_FALSE(entry.promptPrefix == task && entry.success);
}

// Outside Ask mode there is no local text to fall back on. The failed reply must leave no trace in
// the chat, so that whichever route takes the request next starts clean.
TEST_F(ChatReplyRoutesTest, ChatReplyWithoutAModelPassesTheRequestOn)
{
    modelDown();
    const auto run = chatRun(QStringLiteral("tell me about the northern lights"), AgentChatMode::multitask,
                             PromptKind::action);

    EXPECT_FALSE(reply(run));

    EXPECT_TRUE(assistantTexts().isEmpty());
    EXPECT_FALSE(activity(QStringLiteral("Reply")));
    EXPECT_FALSE(askLineShown());
    // Progress must not read "Complete" here, because the request has not been answered yet.
    EXPECT_NE(std::get<1>(progress()), QStringLiteral("Complete"));
}
