#include "engine/EngineFixture.h"

#include "platform/NotificationHub.h"
#include "services/chat/ChatSessionStore.h"
#include "support/ScriptedDialogs.h"

#include <QVariantMap>
#include <memory>

namespace {

using ServiceNoticeFeedTest = EngineFixture;

const QString kDistributionLog = QStringLiteral("duzive.distributionLog");
const QString kAutoUpdateLog = QStringLiteral("duzive.autoUpdateLog");
const QString kDeploymentReady = QStringLiteral("duzive.deploymentReady");

void post(const QString& name, const QVariantMap& userInfo = {})
{
    NotificationHub::shared().post(name, userInfo);
}

TEST_F(ServiceNoticeFeedTest, ServiceLinesBecomeFeedRowsAndLogBlocks)
{
    struct Case {
        const char* name;
        QString notification;
        QVariantMap userInfo;
        LiveActivityFeedKind kind;
        QString title;
        QString detail;
        QString logBlock; // what the terminal log gains; empty: nothing
    };
    // The row's kind is the line's own verdict, never its wording.
    const Case cases[] = {
        {"a success, no body", kDistributionLog,
         {{"title", "Archive"}, {"detail", "✅ Exported"}, {"succeeded", true}}, LiveActivityFeedKind::success,
         "Archive", "✅ Exported", ""},
        {"a failure with a body", kDistributionLog,
         {{"title", "Upload"}, {"detail", "❌ Rejected"}, {"body", "line 1\nline 2"}, {"succeeded", false}},
         LiveActivityFeedKind::failure, "Upload", "❌ Rejected", "[Upload] ❌ Rejected\nline 1\nline 2\n"},
        {"a success without a mark", kDistributionLog,
         {{"title", "Sign"}, {"detail", "Signed"}, {"succeeded", true}}, LiveActivityFeedKind::success, "Sign",
         "Signed", ""},
        {"a failure worded with a success mark", kDistributionLog,
         {{"title", "Run"}, {"detail", "✅ Run finished? no: exit 3"}, {"succeeded", false}},
         LiveActivityFeedKind::failure, "Run", "✅ Run finished? no: exit 3", ""},
        {"a mark without a verdict is plain status", kDistributionLog,
         {{"title", "Sign"}, {"detail", "✅ done"}}, LiveActivityFeedKind::status, "Sign", "✅ done", ""},
        {"no title, no detail", kDistributionLog, {}, LiveActivityFeedKind::status, "Distribution", "", ""},
        {"update without a title", kAutoUpdateLog,
         {{"detail", "✅ Up to date"}, {"body", "v2"}, {"succeeded", true}}, LiveActivityFeedKind::success,
         "Auto-update", "✅ Up to date", "[Auto-update] ✅ Up to date\nv2\n"},
        {"values of the wrong type count as absent", kAutoUpdateLog,
         {{"title", 7}, {"detail", QStringList{"❌"}}, {"body", 3.5}, {"succeeded", "false"}},
         LiveActivityFeedKind::status, "Auto-update", "", ""},
    };
    engine.serviceNotices().bindDistributionNotifications();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype rows = engine.live().liveActivityFeed().size();
        const QString logBefore = engine.live().terminalLog();

        post(c.notification, c.userInfo);

        ASSERT_EQ(engine.live().liveActivityFeed().size(), rows + 1);
        const LiveActivityFeedEntry& row = engine.live().liveActivityFeed().last();
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_EQ(row.title, c.title);
        EXPECT_EQ(row.detail, c.detail);
        EXPECT_FALSE(row.progress.has_value());
        EXPECT_EQ(engine.live().terminalLog().mid(logBefore.size()), c.logBlock);
        EXPECT_TRUE(engine.live().messages().isEmpty()) << "service lines stay out of the chat";
    }
}

TEST_F(ServiceNoticeFeedTest, LogBlockShowsTheFirst800CharactersOfTheBody)
{
    engine.serviceNotices().bindDistributionNotifications();
    // Emoji are one character but two UTF-16 units each: a cut by units would keep 400.
    const QString body = emoji(1200) + QStringLiteral("tail");

    post(kDistributionLog, {{"title", "Build"}, {"detail", "log"}, {"body", body}});

    EXPECT_EQ(engine.live().terminalLog(), QStringLiteral("[Build] log\n") + emoji(800) + QStringLiteral("\n"));
}

TEST_F(ServiceNoticeFeedTest, SecretsInTheBodyAreMaskedInTheLog)
{
    engine.serviceNotices().bindDistributionNotifications();
    const QString key = QStringLiteral("sk-") + QString(40, QLatin1Char('a'));

    post(kDistributionLog, {{"title", "Upload"}, {"detail", "x"}, {"body", "key " + key}});

    EXPECT_FALSE(engine.live().terminalLog().contains(key));
}

TEST_F(ServiceNoticeFeedTest, DeploymentReadyAddsItsMessageToTheChat)
{
    engine.serviceNotices().bindDistributionNotifications();

    post(kDeploymentReady, {{"platform", "mac"}});
    post(kDeploymentReady, {{"message", 42}});
    EXPECT_TRUE(engine.live().messages().isEmpty());

    post(kDeploymentReady, {{"message", "✅ Mac build verified"}, {"platform", "mac"}});
    ASSERT_EQ(engine.live().messages().size(), 1);
    const ChatMessage& message = engine.live().messages().first();
    EXPECT_EQ(message.role, ChatMessageRole::assistant);
    EXPECT_EQ(message.text, "✅ Mac build verified");
    EXPECT_FALSE(message.id.isNull());
    EXPECT_EQ(message.date, Clock::shared().now());
    EXPECT_FALSE(message.jobID.has_value());
}

TEST_F(ServiceNoticeFeedTest, BindingTwiceAddsNoSecondObserver)
{
    engine.serviceNotices().bindDistributionNotifications();
    const qsizetype observers = engine.serviceNotices().observerCount();
    engine.serviceNotices().bindDistributionNotifications();
    EXPECT_EQ(engine.serviceNotices().observerCount(), observers);

    post(kDistributionLog, {{"detail", "once"}, {"body", "b"}});
    post(kDeploymentReady, {{"message", "ready"}});

    EXPECT_EQ(engine.live().liveActivityFeed().size(), 1);
    EXPECT_EQ(engine.live().terminalLog().count(QStringLiteral("[Distribution] once")), 1);
    EXPECT_EQ(engine.live().messages().size(), 1);
}

TEST_F(ServiceNoticeFeedTest, ClearAllChatsNotificationEmptiesTheChat)
{
    ChatSessionStore store;
    engine.sessions().setSessionStore(&store);
    engine.serviceNotices().bindDistributionNotifications();
    ChatMessage row;
    row.id = QUuid::createUuid();
    row.role = ChatMessageRole::user;
    row.text = "hello";
    engine.chatRows().setMessages({row});

    post(QStringLiteral("duzive.clearAllChats"));

    EXPECT_TRUE(engine.live().messages().isEmpty());
}

TEST_F(ServiceNoticeFeedTest, SavedSourceFileAsksOneRestartQuestionWhateverTheBindings)
{
    const QString sourceRoot = home.path("duzive-src");
    qputenv("DUZIVE_SOURCE_ROOT", sourceRoot.toUtf8());
    ScriptedDialogs::Scope dialogs;
    dialogs->setDefaultQuestionAnswer(false);

    // Bound in the order that used to leave the service lines unbound.
    engine.serviceNotices().bindRestartNotifications(nullptr);
    engine.serviceNotices().bindRestartNotifications(nullptr);
    engine.serviceNotices().bindDistributionNotifications();

    post(QStringLiteral("duzive.sourceFileSaved"), {{"path", sourceRoot + "/src/Engine.cpp"}});
    post(QStringLiteral("duzive.sourceFileSaved"), {{"path", home.path("elsewhere/Other.cpp")}});
    post(kDistributionLog, {{"detail", "bound"}});
    qunsetenv("DUZIVE_SOURCE_ROOT");

    const auto questions = dialogs->asked(ScriptedDialogs::Kind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, "Restart DUZIVE?");
    EXPECT_TRUE(questions[0].message.startsWith("Saved Engine.cpp in DUZIVE source.")) << questions[0].message.toStdString();
    EXPECT_EQ(engine.live().liveActivityFeed().size(), 1);
}

TEST_F(ServiceNoticeFeedTest, NothingHappensBeforeBindingOrAfterTheEngineIsGone)
{
    post(kDistributionLog, {{"detail", "early"}});
    EXPECT_TRUE(engine.live().liveActivityFeed().isEmpty());

    auto gone = std::make_unique<AgentEngine>();
    gone->serviceNotices().bindDistributionNotifications();
    gone.reset();
    post(kDistributionLog, {{"detail", "late"}});
    post(kDeploymentReady, {{"message", "late"}});
}

} // namespace
