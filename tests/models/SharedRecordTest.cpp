#include "models/AgentJob.h"
#include "models/ChatMessage.h"
#include "models/FileTreeNode.h"
#include "models/LiveActivityFeedEntry.h"

#include <gtest/gtest.h>

namespace {

ChatMessage sampleMessage()
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessage::Role::planChoice;
    message.text = QStringLiteral("Pick a plan");
    message.attachments = {ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), false}};
    message.planChoice = PlanChoicePayload{QUuid::createUuid(), QStringLiteral("fix"), {}};
    message.date = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    return message;
}

TEST(ChatMessage, EqualityComparesEveryField)
{
    const ChatMessage message = sampleMessage();
    ChatMessage copy = message;
    EXPECT_EQ(copy, message);

    copy.planChoiceResolved = true;
    EXPECT_NE(copy, message);

    copy = message;
    copy.id = QUuid::createUuid();
    EXPECT_NE(copy, message);

    copy = message;
    copy.attachments[0].isDirectory = true;
    EXPECT_NE(copy, message);

    copy = message;
    copy.workItem = AgentWorkItem{QUuid::createUuid(), AgentWorkItemKind::read, QStringLiteral("Read"),
                                  std::nullopt, QString(), message.date};
    EXPECT_NE(copy, message);
}

TEST(AgentJob, EqualityComparesEveryField)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.createdAt = QDateTime::currentDateTimeUtc();
    AgentJob other = job;
    EXPECT_EQ(other, job);
    other.finishedAt = job.createdAt;
    EXPECT_NE(other, job);
}

TEST(FileTreeNode, TakesItsIdentityFromTheRelativePath)
{
    const auto root = FileTreeNode::make(QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/App/")),
                                         QString(), true, true);
    EXPECT_EQ(root->id(), QStringLiteral("App"));
    EXPECT_EQ(root->name(), QStringLiteral("App"));
    EXPECT_FALSE(root->childrenLoaded());

    const auto deep = FileTreeNode::make(QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/App/Sources/main.swift")),
                                         QStringLiteral("Sources/main.swift"), false, false);
    EXPECT_EQ(deep->id(), QStringLiteral("Sources/main.swift"));
    EXPECT_EQ(deep->name(), QStringLiteral("main.swift"));
    EXPECT_EQ(deep->children(), std::nullopt);
    EXPECT_EQ(deep->iconName, std::nullopt);
    EXPECT_FALSE(deep->isSynthetic);
}

TEST(FileTreeNode, AnnouncesExpansionAndChildren)
{
    const auto node = FileTreeNode::make(QUrl::fromLocalFile(QStringLiteral("/p/App")), QString(), true, false);
    int expanded = 0;
    int children = 0;
    QObject::connect(node.get(), &FileTreeNode::isExpandedChanged, [&] { ++expanded; });
    QObject::connect(node.get(), &FileTreeNode::childrenChanged, [&] { ++children; });

    node->setExpanded(true);
    node->setExpanded(true);
    EXPECT_EQ(expanded, 1);
    EXPECT_TRUE(node->property("isExpanded").toBool());

    node->setChildren(QList<FileTreeNode::Ptr>{});
    EXPECT_EQ(children, 1);
    EXPECT_TRUE(node->childrenLoaded());
    EXPECT_TRUE(node->children()->isEmpty());

    node->setChildren(std::nullopt);
    EXPECT_EQ(children, 2);
    EXPECT_FALSE(node->childrenLoaded());
}

TEST(LiveActivityFeedEntry, LogLineUsesTheLocalTwentyFourHourClock)
{
    struct Case {
        QTime time;
        LiveActivityFeedKind kind;
        const char* title;
        const char* detail;
        QString expected;
    };
    const Case cases[] = {
        {QTime(9, 5), LiveActivityFeedKind::success, "Done", "",
         QStringLiteral("[09:05:00] \u2705 Done")},
        {QTime(0, 0), LiveActivityFeedKind::status, "Idle", "",
         QStringLiteral("[00:00:00] \u25CF Idle")},
        {QTime(14, 3, 27), LiveActivityFeedKind::tool, "Build", "2 warnings",
         QStringLiteral("[14:03:27] ") + QString::fromUcs4(U"\U0001F527") + QStringLiteral(" Build \u2014 2 warnings")},
    };
    for (const Case& c : cases) {
        const LiveActivityFeedEntry entry{QUuid::createUuid(), QDateTime(QDate(2025, 3, 4), c.time, Qt::LocalTime),
                                          c.kind, QString::fromUtf8(c.title), QString::fromUtf8(c.detail),
                                          std::nullopt};
        EXPECT_EQ(entry.logLine(), c.expected);
    }
}

} // namespace
