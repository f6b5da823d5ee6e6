#include "engine/runs/routes/ForegroundRouteFixture.h"

#include "services/chat/ChatFailureNotice.h"

#include "support/RunPartsSeed.h"

namespace {

using AgentLoopRouteRowKindTest = ForegroundRouteFixture;

// The row of a run's answer reports what the loop knew of the reply's end, whatever its
// words: a reply that begins like an error is an answer, and an answer cut off at the
// model's length limit is a failure although nothing in its first words says so.
TEST_F(AgentLoopRouteRowKindTest, TheAnswerRowTakesItsKindFromTheReplyEnd)
{
    struct Case {
        const char* name;
        std::function<void()> script;
        QString firstWords;
        ChatFailureKind kind;
    };
    const Case cases[] = {
        {"a complete answer that quotes an error line",
         [&] { model.replyText("Error: linker command failed — that was the old scheme; it builds now."); },
         "Error: linker command failed", ChatFailureKind::none},
        {"an answer cut off at the length limit", [&] { model.replyCutOff("The notes so far"); }, "The notes so far",
         ChatFailureKind::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        const qsizetype before = rowsOf(ChatMessageRole::assistant).size();
        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().run(makeRun("tell me about the notes")));
        const QList<ChatMessage> replies = rowsOf(ChatMessageRole::assistant);
        ASSERT_EQ(replies.size(), before + 1);
        const ChatMessage& row = replies.last();
        EXPECT_TRUE(row.text.startsWith(c.firstWords)) << row.text.toStdString();
        EXPECT_EQ(row.failure, c.kind);
        // The words alone would have said otherwise.
        EXPECT_NE(ChatFailureNotice::kindOf(row.text), c.kind);
    }
}

} // namespace
