#include "LiveStateFixture.h"

#include <QSignalSpy>
#include "support/LiveStateSeed.h"

namespace {

using ReasoningStreamTest = LiveStateFixture;

TEST_F(ReasoningStreamTest, StreamedTextFillsOnePlaceholderAndThrottlesThoughts)
{
    const auto reasoning = [this] {
        return std::count_if(live.thoughtLog().cbegin(), live.thoughtLog().cend(),
                             [](const AgentThoughtEntry& e) { return e.phase == AgentThoughtPhase::reasoning; });
    };
    QSignalSpy scroll(&live, &LiveState::chatScrollTickChanged);
    const QString chunk = emoji(100);
    stream.appendModelReasoningDelta(QString());
    EXPECT_TRUE(live.messages().isEmpty());
    stream.appendModelReasoningDelta(chunk);
    EXPECT_EQ(reasoning(), 0);
    ASSERT_EQ(live.messages().size(), 1);
    EXPECT_EQ(live.messages().first().role, ChatMessageRole::streaming);
    EXPECT_EQ(scroll.count(), 0);
    stream.appendModelReasoningDelta(chunk);
    EXPECT_EQ(reasoning(), 1);
    stream.appendModelReasoningDelta(chunk);
    EXPECT_EQ(reasoning(), 1);
    stream.appendModelReasoningDelta(chunk);
    EXPECT_EQ(reasoning(), 2);
    for (int i = 0; i < 4; ++i)
        stream.appendModelReasoningDelta(chunk);
    ASSERT_EQ(live.messages().size(), 1);
    EXPECT_EQ(live.messages().first().text, QStringLiteral("💭 ") + emoji(600));
    EXPECT_EQ(live.thoughtLog().last().text, emoji(500));
    EXPECT_EQ(scroll.count(), 7);

    stream.finalizeStreamingChat(QStringLiteral("  ") + emoji(130));
    ASSERT_EQ(live.messages().size(), 1);
    EXPECT_EQ(live.messages().first().role, ChatMessageRole::jobProgress);
    EXPECT_EQ(live.messages().first().text, QStringLiteral("✓   ") + emoji(118));
    EXPECT_FALSE(stream.hasPlaceholder());
    EXPECT_TRUE(stream.streamedText().isEmpty());
    // The close of the thinking panel finalizes again with the same answer: said once.
    stream.finalizeStreamingChat(QStringLiteral("  ") + emoji(130));
    ASSERT_EQ(live.messages().size(), 1);
    EXPECT_EQ(live.messages().first().text, QStringLiteral("✓   ") + emoji(118));

    // A new stream starts a new placeholder and counts from zero again.
    stream.appendModelReasoningDelta(chunk);
    EXPECT_EQ(live.messages().size(), 2);
    EXPECT_EQ(reasoning(), 4);
}

// A reasoning model's reply comes whole, its thinking in a leading <think> block: the
// stream shows the answer, without the block or its tags.
TEST_F(ReasoningStreamTest, AReplysThinkBlockIsNotStreamed)
{
    stream.appendModelReasoningDelta(QStringLiteral("<think>\nBoth files exist now.\n</think>\n\nI wrote notes.md."));
    stream.appendModelReasoningDelta(QStringLiteral("<think>\nstill thinking"));
    ASSERT_EQ(live.messages().size(), 1);
    EXPECT_EQ(live.messages().first().text, QStringLiteral("💭 I wrote notes.md."));
}

TEST_F(ReasoningStreamTest, APlaceholderGoneFromTheChatIsMadeAgain)
{
    stream.appendModelReasoningDelta(QStringLiteral("first"));
    ASSERT_EQ(live.messages().size(), 1);
    const QUuid gone = live.messages().first().id;
    // The user cleared the chat while the model was still streaming.
    LiveStateSeed(live).setMessages({});
    stream.appendModelReasoningDelta(QStringLiteral(" second"));
    ASSERT_EQ(live.messages().size(), 1);
    EXPECT_NE(live.messages().first().id, gone);
    EXPECT_EQ(live.messages().first().text, QStringLiteral("💭 first second"));

    // Reset forgets the placeholder without touching the chat.
    stream.reset();
    EXPECT_FALSE(stream.hasPlaceholder());
    EXPECT_EQ(live.messages().size(), 1);
}

} // namespace
