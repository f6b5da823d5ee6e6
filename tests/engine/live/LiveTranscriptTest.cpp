/*
 * Checks the plain text made from a live state, once for the chat and once for the live activity,
 * and that copying puts the same text on the clipboard and records an activity. Chat rows and the
 * status are seeded directly, while feed and terminal text go through their writers. Both tests
 * begin with an empty state and compare the whole text after each addition.
 */
#include "LiveStateFixture.h"

#include "services/engine/live/LiveTranscript.h"
#include "support/TestChatMessage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimeZone>
#include "support/LiveStateSeed.h"

namespace {

class LiveTranscriptTest : public LiveStateFixture {};

TEST_F(LiveTranscriptTest, ChatTranscriptAndItsCopy)
{
    EXPECT_EQ(LiveTranscript::chat(live), QString());

    // The stamp is printed in local time, so the date is built in the system's zone and reads
    // 03:04:05 wherever the test runs.
    const QDateTime local(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::systemTimeZone());
    LiveStateSeed(live).setMessages({testChatMessage(ChatMessageRole::user, QStringLiteral("  hi \n"), local)});
    EXPECT_EQ(LiveTranscript::chat(live), QStringLiteral("[2024-01-02 03:04:05] User: hi"));

    // A streaming row is expected under the label Assistant, and one second later than the others,
    // at 03:04:06.
    ChatMessage withFiles = testChatMessage(ChatMessageRole::streaming, QStringLiteral("see"), local.addSecs(1));
    withFiles.attachments = {ChatAttachment{}, ChatAttachment{}};
    withFiles.attachments[0].url = QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png"));
    withFiles.attachments[1].url = QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"));
    // The tool log row holds only white space and must leave no block behind, so these four
    // messages give three blocks.
    LiveStateSeed(live).setMessages({testChatMessage(ChatMessageRole::user, QStringLiteral("  hi \n"), local),
                        testChatMessage(ChatMessageRole::toolLog, QStringLiteral(" \n\t "), local),
                        withFiles,
                        testChatMessage(ChatMessageRole::workTrace, QStringLiteral("did 😀"), local)});
    // Made before the copy, so the clipboard is compared with a text that copying had no part in.
    const QString transcript = LiveTranscript::chat(live);
    EXPECT_EQ(transcript, QStringLiteral("[2024-01-02 03:04:05] User: hi\n\n"
                                         "[2024-01-02 03:04:06] Assistant: see\n"
                                         "  [attachments: /tmp/a b.png, /tmp/c.txt]\n\n"
                                         "[2024-01-02 03:04:05] Work: did 😀"));

    LiveTranscript::copyChat(live, recorder);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), transcript);
    ASSERT_FALSE(live.activities().isEmpty());
    EXPECT_EQ(live.activities().first().icon, QStringLiteral("doc.on.doc"));
    EXPECT_EQ(live.activities().first().title, QStringLiteral("Copied chat"));
    EXPECT_EQ(live.activities().first().detail, QStringLiteral("4 messages")) << "blank messages count too";
}

TEST_F(LiveTranscriptTest, LiveActivityTranscriptJoinsFeedTerminalAndStatus)
{
    EXPECT_EQ(LiveTranscript::liveActivity(live), QString());

    LiveStateSeed(live).setCompactLiveStatus(QStringLiteral("Building"));
    // With neither feed nor terminal text before it, the status still keeps the line break that
    // sets it off.
    EXPECT_EQ(LiveTranscript::liveActivity(live), QStringLiteral("\nStatus: Building"));

    LiveStateSeed(live).setCompactLiveStatus(QString());
    terminal.appendTerminalStream(QStringLiteral("out"));
    EXPECT_EQ(LiveTranscript::liveActivity(live), QStringLiteral("--- terminal ---\nout"));

    recorder.appendLiveFeed(LiveActivityFeedKind::tool, QStringLiteral("Read"), QStringLiteral("a.swift"));
    recorder.appendLiveFeed(LiveActivityFeedKind::success, QStringLiteral("Done"), QString());
    LiveStateSeed(live).setCompactLiveStatus(QStringLiteral("Idle"));
    // The expected lines are taken from the entries themselves, so this checks how they are joined
    // and not how each one is worded.
    const QList<LiveActivityFeedEntry> feed = live.liveActivityFeed();
    const QString transcript = LiveTranscript::liveActivity(live);
    EXPECT_EQ(transcript, feed[0].logLine() + QLatin1Char('\n') + feed[1].logLine()
                              + QStringLiteral("\n\n--- terminal ---\nout\n\nStatus: Idle"));

    LiveTranscript::copyLiveActivity(live, recorder);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), transcript);
    EXPECT_EQ(live.activities().first().title, QStringLiteral("Copied activity"));
    // The count is of feed entries: the copied text has seven lines, blank ones included, but only
    // two come from the feed.
    EXPECT_EQ(live.activities().first().detail, QStringLiteral("2 lines"));
}

} // namespace
