/*
 * Covers equality of chat messages and jobs, the file tree node and the log line of a feed entry.
 * The equality tests change a copy and expect it to differ from the original. The node tests watch
 * its signals as well as its state, since a view that mirrors the tree row by row depends on both
 * agreeing. A node's children are either not loaded (no list) or loaded (a list, perhaps empty),
 * and several checks rest on that difference.
 */
#include "models/AgentJob.h"
#include "models/ChatMessage.h"
#include "models/FileTreeNode.h"
#include "models/LiveActivityFeedEntry.h"

#include <gtest/gtest.h>

namespace {

// The ids are new on each call, so two samples are never equal; a test has to copy one message and
// change the copy.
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

    // The list keeps its length and the attachment its id, so only a comparison that looks inside
    // each attachment sees the change.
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
    // The creation time is reused just to have a real date; the two jobs then differ in this field
    // alone.
    other.finishedAt = job.createdAt;
    EXPECT_NE(other, job);
}

TEST(FileTreeNode, TakesItsIdentityFromTheRelativePath)
{
    // The root has an empty relative path, so its id falls back to the folder's name. The URL ends
    // in a slash, where QUrl::fileName() is empty, yet the name must still come out as "App".
    const auto root = FileTreeNode::make(QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/App/")),
                                         QString(), true, true);
    EXPECT_EQ(root->id(), QStringLiteral("App"));
    EXPECT_EQ(root->name(), QStringLiteral("App"));
    EXPECT_FALSE(root->childrenLoaded());

    // The id is the whole relative path and the name only its last part, so files called
    // main.swift in two folders keep separate ids.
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
    // Setting the value it already has must stay silent, so the count remains 1 after two calls.
    node->setExpanded(true);
    EXPECT_EQ(expanded, 1);
    EXPECT_TRUE(node->property("isExpanded").toBool());

    // An empty list is a folder known to be empty and counts as loaded; the nullopt below returns
    // the node to the unlisted state. Both steps announce a change.
    node->setChildren(QList<FileTreeNode::Ptr>{});
    EXPECT_EQ(children, 1);
    EXPECT_TRUE(node->childrenLoaded());
    EXPECT_TRUE(node->children()->isEmpty());

    node->setChildren(std::nullopt);
    EXPECT_EQ(children, 2);
    EXPECT_FALSE(node->childrenLoaded());
}

// A folder listed again keeps the nodes still there (their rows, what they hold) and
// takes the others out or puts them in as runs of neighbouring rows.
TEST(FileTreeNode, ReplacingChildrenKeepsTheSharedNodesAndMovesRunsOfRows)
{
    // Makes a new node on each call, so two nodes with the same name are still different objects.
    const auto node = [](const QString& name) {
        return FileTreeNode::make(QUrl::fromLocalFile(QStringLiteral("/p/App/") + name), name, false, false);
    };
    const auto names = [](const FileTreeNode& folder) {
        QStringList out;
        for (const FileTreeNode::Ptr& child : *folder.children())
            out << child->name();
        return out;
    };
    struct Case {
        const char* what;
        QStringList before;
        QStringList after;
        QStringList runs; // as announced: "-first..last" taken out, "+first..last" put in
    };
    // Row numbers are those valid when each signal is sent. Removals go from the back: with a, b,
    // c, d, taking out row 3 first leaves b at row 1. Insertions then go from the front: a, c
    // becomes a, b, c through row 1, and d, e follow as rows 3 to 4. For "both at once", removing
    // row 1 leaves a, c, and x, y go in as rows 2 to 3.
    const QList<Case> cases{
        {"files added between and after", {"a", "c"}, {"a", "b", "c", "d", "e"}, {"+1..1", "+3..4"}},
        {"files gone, last first", {"a", "b", "c", "d"}, {"a", "c"}, {"-3..3", "-1..1"}},
        {"both at once", {"a", "b", "c"}, {"a", "c", "x", "y"}, {"-1..1", "+2..3"}},
        {"nothing changed", {"a", "b"}, {"a", "b"}, {}},
        {"the shared nodes out of order: all rows anew", {"a", "b"}, {"b", "a"}, {"-0..1", "+0..1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = FileTreeNode::make(QUrl::fromLocalFile(QStringLiteral("/p/App")), QString(), true, true);
        QHash<QString, FileTreeNode::Ptr> made;
        QList<FileTreeNode::Ptr> children;
        for (const QString& name : c.before)
            children << made.insert(name, node(name)).value();
        folder->setChildren(children);
        // Names already in the folder reuse the very node made for them, as a kept row must; only
        // new names get a new node.
        QList<FileTreeNode::Ptr> wanted;
        for (const QString& name : c.after)
            wanted << (made.contains(name) ? made.value(name) : node(name));
        QStringList runs;
        // Connected after setChildren(), so the list holds only what replaceChildren() announces.
        QObject::connect(folder.get(), &FileTreeNode::childrenRemoved,
                         [&](int first, int last) { runs << QStringLiteral("-%1..%2").arg(first).arg(last); });
        QObject::connect(folder.get(), &FileTreeNode::childrenInserted,
                         [&](int first, int last) { runs << QStringLiteral("+%1..%2").arg(first).arg(last); });

        folder->replaceChildren(wanted);
        EXPECT_EQ(names(*folder), c.after);
        EXPECT_EQ(*folder->children(), wanted);
        EXPECT_EQ(runs, c.runs);
    }
}

// The times are built as local time, so the expected text holds in any time zone. Seconds are
// shown even when zero (9:05 gives 09:05:00), midnight is 00, and an empty detail leaves out the
// dash along with the text.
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
