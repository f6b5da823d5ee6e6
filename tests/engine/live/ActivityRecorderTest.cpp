/*
 * Checks what the recorder writes to the live state: the bounded lists, the terminal log, the
 * progress rows in the chat, the activity feed and the masking of secrets. One call often feeds
 * several lists, so the tests write through the recorder and then read the different surfaces of
 * the same state. LiveStateSeed puts content there without the recorder, which shows how the
 * recorder copes with state it did not write itself. Emoji serve as text because each takes two
 * UTF-16 units, so a limit counted in units instead of characters gives a different result.
 */
#include "LiveStateFixture.h"

#include "platform/Text.h"
#include "support/TestChatMessage.h"

#include <functional>
#include "support/LiveStateSeed.h"

namespace {

using ActivityRecorderTest = LiveStateFixture;

AgentTraceEvent traceEvent(const QString& title)
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.title = title;
    return event;
}

AgentWorkItem workItem(const QString& label)
{
    AgentWorkItem item;
    item.id = QUuid::createUuid();
    item.label = label;
    return item;
}

// One list and its limit: append is called with 0, 1, 2 and so on, then count and oldest are read
// from the state.
struct BoundCase {
    const char* name;
    int appends;
    std::function<void(LiveParts&, int)> append;
    std::function<qsizetype(const LiveState&)> count;
    // Some lists drop one entry at a time and stay at their limit, while the hyper log and the
    // chat are cut well below it, so expected can be smaller than the limit that was passed.
    qsizetype expected;
    // The text of the oldest entry left, when the list keeps texts.
    std::function<QString(const LiveState&)> oldest;
    // Null together with oldest in the log rows, where only the length is checked.
    const char* expectedOldest;
};

TEST_F(ActivityRecorderTest, EveryListStopsAtItsBound)
{
    const auto n = [](int i) { return QStringLiteral("😀 %1").arg(i); };
    const BoundCase cases[] = {
        {"thought log keeps 600", 601,
         [n](LiveParts& p, int i) { p.recorder.appendThought(n(i), AgentThoughtPhase::step); },
         [](const LiveState& l) { return l.thoughtLog().size(); }, 600,
         [](const LiveState& l) { return l.thoughtLog().first().text; }, "😀 1"},
        {"thinking lines keep 24", 25,
         [n](LiveParts& p, int i) { p.recorder.pushThinking(n(i), AgentThinkingLineKind::thought); },
         [](const LiveState& l) { return l.thinkingLines().size(); }, 24,
         [](const LiveState& l) { return l.thinkingLines().first().text; }, "😀 1"},
        {"trace keeps 200", 201,
         [n](LiveParts& p, int i) { p.recorder.emitTrace(traceEvent(n(i))); },
         [](const LiveState& l) { return l.traceEvents().size(); }, 200,
         [](const LiveState& l) { return l.traceEvents().first().title; }, "😀 1"},
        {"feed keeps 600", 601,
         [n](LiveParts& p, int i) { p.recorder.appendLiveFeed(LiveActivityFeedKind::status, n(i), QString()); },
         [](const LiveState& l) { return l.liveActivityFeed().size(); }, 600,
         [](const LiveState& l) { return l.liveActivityFeed().first().title; }, "😀 1"},
        {"activities keep the newest 40", 41,
         [n](LiveParts& p, int i) { p.recorder.logActivity(QStringLiteral("gear"), n(i)); },
         [](const LiveState& l) { return l.activities().size(); }, 40,
         [](const LiveState& l) { return l.activities().last().title; }, "😀 1"},
        {"hyper log at 200 stays", 200, [n](LiveParts& p, int i) { p.recorder.appendHyperLog(n(i)); },
         [](const LiveState& l) { return l.hyperMissionLog().size(); }, 200,
         [](const LiveState& l) { return l.hyperMissionLog().first(); }, "😀 0"},
        {"hyper log past 200 keeps 120", 201, [n](LiveParts& p, int i) { p.recorder.appendHyperLog(n(i)); },
         [](const LiveState& l) { return l.hyperMissionLog().size(); }, 120,
         [](const LiveState& l) { return l.hyperMissionLog().first(); }, "😀 81"},
        {"chat at 200 stays", 200, [n](LiveParts& p, int i) { p.recorder.appendChatProgress(n(i)); },
         [](const LiveState& l) { return l.messages().size(); }, 200,
         [](const LiveState& l) { return l.messages().first().text; }, "😀 0"},
        {"chat past 200 keeps 180", 201, [n](LiveParts& p, int i) { p.recorder.appendChatProgress(n(i)); },
         [](const LiveState& l) { return l.messages().size(); }, 180,
         [](const LiveState& l) { return l.messages().first().text; }, "😀 21"},
        {"work trace keeps 80", 81,
         [n](LiveParts& p, int i) { LiveStateSeed(p.live).appendWorkItem(workItem(n(i))); },
         [](const LiveState& l) { return l.workTrace().size(); }, 80,
         [](const LiveState& l) { return l.workTrace().first().label; }, "😀 1"},
        // Lines of 999 emoji and a line feed: 1,000 characters but 1,999 UTF-16 units.
        {"log of exactly 250,000 characters stays whole", 250,
         [](LiveParts& p, int) { p.recorder.appendLog(QStringLiteral("😀").repeated(999)); },
         [](const LiveState& l) { return Text::length(l.terminalLog()); }, 250'000, nullptr, nullptr},
        {"log of 250,001 characters keeps the last 120,000", 251,
         [](LiveParts& p, int i) { p.recorder.appendLog(i < 250 ? QStringLiteral("😀").repeated(999) : QString()); },
         [](const LiveState& l) { return Text::length(l.terminalLog()); }, 120'000, nullptr, nullptr},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate set of parts for each case, because several appends also write to other lists
        // and would upset the next count.
        LiveParts fresh;
        for (int i = 0; i < c.appends; ++i)
            c.append(fresh, i);
        EXPECT_EQ(c.count(fresh.live), c.expected);
        // An empty std::function tests false; calling it would throw.
        if (c.oldest) {
            EXPECT_EQ(c.oldest(fresh.live), QString::fromUtf8(c.expectedOldest));
        }
    }
}

// The 250 full lines make 250,000 characters and the empty line adds one line feed, which passes
// the cap. Keeping the last 120,000 drops 130,001: 130 whole lines and one emoji of the next.
TEST_F(ActivityRecorderTest, LogCapCutsWholeCharactersAndKeepsCountingAfterwards)
{
    for (int i = 0; i < 251; ++i)
        recorder.appendLog(i < 250 ? emoji(999) : QString());
    const QString log = live.terminalLog();
    // One line feed ends the last full line, the other is the empty line's own, so the newest text
    // survived the cut.
    EXPECT_TRUE(log.endsWith(QStringLiteral("\n\n")));
    EXPECT_TRUE(log.startsWith(QStringLiteral("😀"))) << "no half of a character at the cut";
    // The running count went back to the kept length: 130 more lines of 1,000 reach the
    // cap again only with the 131st.
    for (int i = 0; i < 130; ++i)
        recorder.appendLog(emoji(999));
    // 120,000 kept and 130,000 added is exactly the cap, which is still allowed.
    EXPECT_EQ(Text::length(live.terminalLog()), 250'000);
    // A single line feed makes 250,001, so the second cut comes at the right moment only if the
    // count was set back after the first.
    recorder.appendLog(QString());
    EXPECT_EQ(Text::length(live.terminalLog()), 120'000);

    // Clearing leaves no text behind, so the next empty line is the whole log.
    recorder.clearLog();
    recorder.appendLog(QString());
    EXPECT_EQ(live.terminalLog(), QStringLiteral("\n"));
}

// The text is replaced behind the recorder's back. A count carried on from the first 200 lines
// would reach 400,000 and cut the log, losing the start; counted afresh it is 5 + 200,000.
TEST_F(ActivityRecorderTest, ReplacedLogIsCountedFromItsNewText)
{
    for (int i = 0; i < 200; ++i)
        recorder.appendLog(emoji(999));
    LiveStateSeed(live).setTerminalLog(QStringLiteral("kept\n"));
    // 200 more lines of 1,000 stay under the cap when counted from the short text.
    for (int i = 0; i < 200; ++i)
        recorder.appendLog(emoji(999));
    EXPECT_TRUE(live.terminalLog().startsWith(QStringLiteral("kept\n")));
    EXPECT_EQ(Text::length(live.terminalLog()), 5 + 200'000);
}

// 150 user rows and 51 progress rows make 201, one over the limit. The cut to 180 takes its 21
// rows from the progress rows only, 0 to 20, although the user rows are older.
TEST_F(ActivityRecorderTest, ChatTrimDropsOnlyProgressRows)
{
    QList<ChatMessage> rows;
    for (int i = 0; i < 150; ++i)
        rows.append(testChatMessage(ChatMessageRole::user, QStringLiteral("user %1").arg(i), QDateTime()));
    LiveStateSeed(live).setMessages(rows);
    for (int i = 0; i < 51; ++i)
        recorder.appendChatProgress(QStringLiteral("progress %1").arg(i));
    const QList<ChatMessage> messages = live.messages();
    ASSERT_EQ(messages.size(), 180);
    EXPECT_EQ(std::count_if(messages.cbegin(), messages.cend(),
                            [](const ChatMessage& m) { return m.role == ChatMessageRole::user; }),
              150);
    EXPECT_EQ(messages[150].text, QStringLiteral("progress 21"));
}

// A repeat updates the earlier row instead of adding one, even with other progress rows in
// between. Step lines count as repeats although their step number differs, and the row shows the
// newest number with the total count.
TEST_F(ActivityRecorderTest, RepeatedProgressRowsAreKeptOnceWithTheirCount)
{
    LiveStateSeed(live).setMessages({testChatMessage(ChatMessageRole::user, QStringLiteral("write notes.md"), QDateTime())});
    // What one step of a long run writes, again and again.
    for (int step = 1; step <= 68; ++step) {
        recorder.appendChatProgress(QStringLiteral("Step %1/128 — calling model (Scripted)").arg(step));
        recorder.appendChatProgress(QStringLiteral("↪ Connected via 127.0.0.1:11434"));
        recorder.appendChatProgress(QStringLiteral("Write file: notes.md"));
    }
    QStringList texts;
    for (const ChatMessage& message : live.messages())
        texts.append(message.text);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("write notes.md"),
                                  QStringLiteral("Step 68/128 — calling model (Scripted) ×68"),
                                  QStringLiteral("↪ Connected via 127.0.0.1:11434 ×68"),
                                  QStringLiteral("Write file: notes.md ×68")}));

    // Other words are a row of their own; a worker's answer between repeats is passed
    // over, the user's next request starts afresh.
    recorder.appendChatProgress(QStringLiteral("Write file: todo.md"));
    LiveStateSeed(live).appendMessage(testChatMessage(ChatMessageRole::assistant, QStringLiteral("Worker 1 done."), QDateTime()));
    recorder.appendChatProgress(QStringLiteral("Step 1/128 — calling model (Scripted)"));
    ASSERT_EQ(live.messages().size(), 6);
    // The row is rewritten where it stands, so it stays at index 1 and its step goes back from 68
    // to 1 while the count goes on to 69.
    EXPECT_EQ(live.messages().at(1).text, QStringLiteral("Step 1/128 — calling model (Scripted) ×69"));
    EXPECT_EQ(live.messages().at(4).text, QStringLiteral("Write file: todo.md"));
    LiveStateSeed(live).appendMessage(testChatMessage(ChatMessageRole::user, QStringLiteral("go on"), QDateTime()));
    recorder.appendChatProgress(QStringLiteral("Step 1/12 — calling model (Scripted)"));
    // The worker's answer did not stop the search for an earlier row, but the user's message does:
    // that message and a new, uncounted step row make eight.
    ASSERT_EQ(live.messages().size(), 8);
    EXPECT_EQ(live.messages().last().text, QStringLiteral("Step 1/12 — calling model (Scripted)"));
}

// A thought goes to the log and the feed in the phases tried here, but a tool thought leaves no
// trace event and only the plan thought adds a chat row.
TEST_F(ActivityRecorderTest, ThoughtMirrorsByPhase)
{
    // Text that is blank after trimming is dropped before it reaches any list.
    recorder.appendThought(QStringLiteral("   \n "), AgentThoughtPhase::plan);
    EXPECT_TRUE(live.thoughtLog().isEmpty());
    EXPECT_TRUE(live.liveActivityFeed().isEmpty());

    // Longer than both cuts, so each surface shows its own: 100 characters in the feed title and
    // 220 in the chat row, while the log and the feed detail keep all 300.
    const QString plan = emoji(300);
    recorder.appendThought(QStringLiteral("  ") + plan + QStringLiteral("\n"), AgentThoughtPhase::plan, 2, 12);
    ASSERT_EQ(live.thoughtLog().size(), 1);
    EXPECT_EQ(live.thoughtLog().first().text, plan);
    EXPECT_EQ(live.thoughtLog().first().stepIndex, 2);
    ASSERT_EQ(live.traceEvents().size(), 1);
    ASSERT_EQ(live.liveActivityFeed().size(), 1);
    const LiveActivityFeedEntry& row = live.liveActivityFeed().first();
    EXPECT_EQ(row.kind, LiveActivityFeedKind::controller);
    EXPECT_EQ(row.title, QStringLiteral("[Plan] ") + emoji(100));
    EXPECT_EQ(row.detail, plan);
    ASSERT_EQ(live.messages().size(), 1);
    EXPECT_EQ(live.messages().first().text, emoji(220));
    EXPECT_EQ(live.messages().first().role, ChatMessageRole::jobProgress);

    recorder.appendThought(QStringLiteral("ran a tool"), AgentThoughtPhase::tool);
    recorder.appendThought(QStringLiteral("routing"), AgentThoughtPhase::route);
    EXPECT_EQ(live.traceEvents().size(), 2) << "a tool thought leaves no trace event";
    EXPECT_EQ(live.liveActivityFeed()[1].kind, LiveActivityFeedKind::tool);
    EXPECT_EQ(live.liveActivityFeed()[2].title, QStringLiteral("[Routing] routing"));
    EXPECT_EQ(live.messages().size(), 1);
}

// The same secret goes in through each kind of entry, the model's reasoning stream included, since
// masking in one of them would not cover the rest.
TEST_F(ActivityRecorderTest, SecretsNeverReachTheLiveSurfaces)
{
    const QString secret = QStringLiteral("login with password: hunter2");
    recorder.appendThought(secret, AgentThoughtPhase::plan);
    recorder.appendLog(secret);
    recorder.pushThinking(secret, AgentThinkingLineKind::action);
    recorder.logActivity(QStringLiteral("key"), secret, secret);
    recorder.appendHyperLog(secret, true);
    stream.appendModelReasoningDelta(secret);
    // Only the secret value is looked for; the words around it may stay or change.
    const auto leaks = [](const QString& text) { return text.contains(QStringLiteral("hunter2")); };
    EXPECT_FALSE(leaks(live.terminalLog()));
    EXPECT_FALSE(leaks(live.compactLiveStatus()));
    for (const AgentThoughtEntry& entry : live.thoughtLog())
        EXPECT_FALSE(leaks(entry.text));
    for (const AgentTraceEvent& event : live.traceEvents())
        EXPECT_FALSE(leaks(event.title) || leaks(event.detail.value_or(QString())));
    for (const LiveActivityFeedEntry& row : live.liveActivityFeed())
        EXPECT_FALSE(leaks(row.title) || leaks(row.detail));
    for (const ChatMessage& message : live.messages())
        EXPECT_FALSE(leaks(message.text));
    for (const AgentThinkingLine& line : live.thinkingLines())
        EXPECT_FALSE(leaks(line.text));
    for (const QString& line : live.hyperMissionLog())
        EXPECT_FALSE(leaks(line));
}

// A heartbeat overwrites the existing heartbeat row even when newer rows follow it, and adds a row
// only once the old one has left the feed, whether cleared or trimmed.
TEST_F(ActivityRecorderTest, HeartbeatRewritesOneRowUntilItIsGone)
{
    int feedChanges = 0;
    QObject::connect(&live, &LiveState::liveActivityFeedChanged, [&feedChanges] { ++feedChanges; });
    recorder.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("before"), QString());
    recorder.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 1"), QString());
    recorder.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("between"), QString());
    // Taken before the second beat, to show that the row was rewritten and not replaced by another
    // at the same place.
    const QUuid beatRow = live.liveActivityFeed()[1].id;
    recorder.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 2"), QString(), 0.5);
    ASSERT_EQ(live.liveActivityFeed().size(), 3);
    EXPECT_EQ(live.liveActivityFeed()[1].title, QStringLiteral("beat 2"));
    EXPECT_EQ(live.liveActivityFeed()[1].progress, 0.5);
    EXPECT_EQ(live.liveActivityFeed()[1].id, beatRow) << "the row keeps its identity";
    // Three new rows and one rewrite give four signals; without the last a view would keep showing
    // the old beat.
    EXPECT_EQ(feedChanges, 4) << "an in-place beat is still a change";

    // Clearing the log empties the feed as well, so beat 3 cannot reuse the old row and stands
    // alone.
    recorder.clearLog();
    recorder.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 3"), QString());
    EXPECT_EQ(live.liveActivityFeed().size(), 1);

    // Trimmed away: the next heartbeat makes a new row at the end.
    for (int i = 0; i < 600; ++i)
        recorder.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("filler"), QString());
    recorder.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 4"), QString());
    EXPECT_EQ(live.liveActivityFeed().last().title, QStringLiteral("beat 4"));
    // The new row would be the 601st, so the oldest filler goes to make room.
    EXPECT_EQ(live.liveActivityFeed().size(), 600);

    // A new request's empty feed starts a new heartbeat row too.
    recorder.clearLiveFeed();
    recorder.appendLiveFeed(LiveActivityFeedKind::heartbeat, QStringLiteral("beat 5"), QString());
    ASSERT_EQ(live.liveActivityFeed().size(), 1);
    EXPECT_EQ(live.liveActivityFeed().first().title, QStringLiteral("beat 5"));
}

// The kind comes from words in the title, in any letter case. A title with both a failure word and
// a completion word, such as "FAILED to complete", counts as a failure.
TEST_F(ActivityRecorderTest, ActivityTitleChoosesFeedKind)
{
    const std::pair<const char*, LiveActivityFeedKind> cases[] = {
        {"Build failed", LiveActivityFeedKind::failure},
        {"Task completed", LiveActivityFeedKind::success},
        {"Finished", LiveActivityFeedKind::success},
        {"FAILED to complete", LiveActivityFeedKind::failure},
        {"Reading files", LiveActivityFeedKind::status},
    };
    for (const auto& [title, kind] : cases) {
        SCOPED_TRACE(title);
        recorder.logActivity(QStringLiteral("gear"), QString::fromUtf8(title));
        EXPECT_EQ(live.liveActivityFeed().last().kind, kind);
        EXPECT_EQ(live.liveActivityFeed().last().detail, QString());
    }
    // Activities put the newest first, while the feed puts it last.
    EXPECT_EQ(live.activities().first().title, QStringLiteral("Reading files"));
}

} // namespace
