/*
 * Covers the prompt queued behind a busy run, the staging of attachments, and stopping a run to
 * send an edited prompt. The queue calls write to the engine's live state, where the tests read
 * the results back. Reapplying stops at once but sends only after a 300 ms pause on the fixture's
 * clock, so advancing that clock is what sends the edit.
 */
#include "engine/entry/RequestEntryFixture.h"

#include "platform/CancelToken.h"

#include "support/RunPartsSeed.h"

#include <memory>

using namespace std::chrono_literals;

namespace {

class RunControllerQueuedPromptTest : public RequestEntryFixture {
protected:
    void TearDown() override
    {
        // The fixture's stand-in for a busy run has no run whose end would clear it.
        if (!RunPartsSeed(engine.runs()).foreground().token())
            RunPartsSeed(engine.runs()).foreground().release(nullptr);
        // Stopping may need turns of the event loop to finish, so events are pumped until the
        // start time is cleared, before the base fixture is taken down.
        engine.stop();
        processEventsUntil([this] { return !RunPartsSeed(engine.runs()).foreground().startedAt(); });
        RequestEntryFixture::TearDown();
    }

    // Counts rows equal to the whole text, so an untrimmed copy of a prompt would not be counted.
    qsizetype userRows(const QString& text) const { return rows().count(QStringLiteral("user: ") + text); }
};

TEST_F(RunControllerQueuedPromptTest, TheSlotHoldsOnePromptAndCountsAttachmentsWithoutText)
{
    const ChatAttachment shot{QUuid::createUuid(), QUrl::fromLocalFile(notes), false};
    struct Case {
        QString prompt;
        QList<ChatAttachment> attachments;
        bool queued;
    };
    // Text of blanks alone does not count as a queued prompt, but an attachment makes it one.
    const Case cases[] = {
        {QStringLiteral(" \n\t "), {shot}, true},
        {QStringLiteral(" \n\t "), {}, false},
        {QStringLiteral("  then the packing list "), {}, true},
    };
    for (const Case& c : cases) {
        // Each call replaces what the slot held before, which is why the status says 1 queued
        // every time.
        RunPartsSeed(engine.runs()).queued().queuePrompt(c.prompt, c.attachments);
        EXPECT_EQ(RunPartsSeed(engine.runs()).queued().hasQueuedPrompt(), c.queued) << c.prompt.toStdString();
        // Kept as typed.
        EXPECT_EQ(engine.live().queuedPrompt(), c.prompt);
        EXPECT_EQ(engine.live().queuedAttachments(), c.attachments);
        EXPECT_EQ(engine.live().statusLine(), QStringLiteral("1 queued — ↩ to send after current job"));
    }

    // Editing is switched on first, so that the last check shows deleting the prompt also ends the
    // edit.
    engine.chatPanel().editQueue(true);
    RunPartsSeed(engine.runs()).queued().deleteQueued();
    EXPECT_FALSE(RunPartsSeed(engine.runs()).queued().hasQueuedPrompt());
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
    EXPECT_TRUE(engine.live().queuedAttachments().isEmpty());
    EXPECT_FALSE(engine.live().isEditingQueue());
}

TEST_F(RunControllerQueuedPromptTest, AttachmentsAreExistingPathsStagedOnceEach)
{
    const QString folder = home.path("shots");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Five URLs leave two entries: the missing file and the web address are dropped, and the path
    // through "/../" is the notes file again. The trailing "/./" is cleaned away, so the folder is
    // stored under its plain path.
    RunPartsSeed(engine.runs()).queued().addAttachments({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(home.path("missing.txt")),
                           QUrl::fromLocalFile(folder + "/../notes.txt"), QUrl::fromLocalFile(folder + "/./"),
                           QUrl(QStringLiteral("https://example.com/notes.txt"))});
    // Repeats the folder in a second call, since duplicates are also checked against what is
    // already staged.
    RunPartsSeed(engine.runs()).queued().addAttachments({QUrl::fromLocalFile(folder)});

    const QList<ChatAttachment>& staged = engine.live().pendingAttachments();
    ASSERT_EQ(staged.size(), 2);
    EXPECT_EQ(staged.at(0).url, QUrl::fromLocalFile(notes));
    EXPECT_FALSE(staged.at(0).isDirectory);
    EXPECT_EQ(staged.at(1).url, QUrl::fromLocalFile(folder));
    EXPECT_TRUE(staged.at(1).isDirectory);
    EXPECT_NE(staged.at(0).id, staged.at(1).id);
}

TEST_F(RunControllerQueuedPromptTest, ReapplyStopsEverythingAndSendsTheTrimmedEditAfterAPause)
{
    model.alwaysText(QStringLiteral("The parser logs are tidy now."));
    const auto busyRun = std::make_shared<CancelToken>();
    // Gives the foreground a token and then leaves busy, so the stop has to cancel that token
    // although the busy flag is already off.
    RunPartsSeed(engine.runs()).foreground().markBusy(busyRun, RunPartsSeed(engine.runs()).foreground().startedAt());
    RunPartsSeed(engine.runs()).foreground().leaveBusy();
    const QString last = engine.live().lastUserPrompt();

    // An empty edit only stops.
    RunPartsSeed(engine.runs()).queued().stopAndReapply(QStringLiteral(" \n "), QString(), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(busyRun->isCancelled());
    EXPECT_FALSE(RunPartsSeed(engine.runs()).foreground().busy());
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Stopped — press ↩ to send"));
    const qsizetype rowsAfterStop = engine.live().messages().size();
    // Far longer than the 300 ms pause, so a blank edit wrongly waiting to be sent would show up
    // as a new row.
    clockScope.clock().advance(2s);
    EXPECT_EQ(engine.live().messages().size(), rowsAfterStop);
    EXPECT_EQ(engine.live().lastUserPrompt(), last);

    // A newer edit replaces one still waiting.
    const QString edit = QStringLiteral("tidy up the log output of the parser");
    RunPartsSeed(engine.runs()).queued().stopAndReapply(QStringLiteral("tidy up something else"), QString(), std::nullopt, std::nullopt,
                          std::nullopt);
    RunPartsSeed(engine.runs()).queued().stopAndReapply(QStringLiteral("  ") + edit + QStringLiteral("\n"), QString(), std::nullopt, std::nullopt,
                          std::nullopt);
    // The trimmed edit becomes the last user prompt straight away, before its row exists.
    EXPECT_EQ(engine.live().lastUserPrompt(), edit);
    // 299 ms is one short of the pause, so nothing is sent yet; the next millisecond completes the
    // 300 and sends the edit exactly once.
    clockScope.clock().advance(299ms);
    EXPECT_EQ(userRows(edit), 0);
    clockScope.clock().advance(1ms);
    EXPECT_EQ(userRows(edit), 1);
    EXPECT_EQ(userRows(QStringLiteral("tidy up something else")), 0);
    EXPECT_TRUE(RunPartsSeed(engine.runs()).foreground().busy());
    // Lets the run that the edit started finish before the fixture is taken down.
    ASSERT_TRUE(processEventsUntil([this] { return !RunPartsSeed(engine.runs()).foreground().busy(); }));
}

TEST_F(RunControllerQueuedPromptTest, AReapplyOutlivedByItsEngineSendsNothing)
{
    auto gone = std::make_unique<AgentEngine>();
    // Leaves an edit waiting for its pause when the engine is destroyed on the next line.
    RunPartsSeed(gone->runs()).queued().stopAndReapply(QStringLiteral("tidy up the log output"), QString(), std::nullopt, std::nullopt, std::nullopt);
    gone.reset();
    clockScope.clock().advance(1s); // must not touch the destroyed engine
    // There is no engine left to inspect, so getting here without a crash is the result.
    SUCCEED();
}

} // namespace
