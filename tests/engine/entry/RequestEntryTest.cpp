/*
 * Sends prompts through a real engine and reads the outcome from its live state: the chat rows,
 * the status line, the queued prompt and the activities. The fixture keeps a foreground run busy,
 * so a prompt that no check answers lands in the queued prompt, while an empty queue means that a
 * check took it. Tests that need the model to answer release that run first. Several tests send
 * more than once on the same engine, so they clear rows and queue in between, or a leftover would
 * satisfy the next expectation.
 */
#include "engine/entry/RequestEntryFixture.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"

#include "platform/CancelToken.h"
#include "services/chat/ChatSessionCodec.h"
#include "services/engine/entry/ProjectNaming.h"

#include "services/resources/MemoryStabilityService.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectTaskResolver.h"

namespace {

using RequestEntryTest = RequestEntryFixture;

// Seeds an active to-do and a remembered context first, so that a send which cleared or overwrote
// either would be noticed. Compare the blank prompt with a staged file further down, which does
// run.
TEST_F(RequestEntryTest, ABlankPromptWithNothingStagedChangesNothing)
{
    const QUuid todo = QUuid::createUuid();
    RunPartsSeed(engine.runs()).todos().setActiveTaskID(todo);
    // Only the context changes; root, mode and profile are passed back as they are. The fixture's
    // send passes an empty context, so if this send were remembered, "earlier" would be gone.
    RunPartsSeed(engine.runs()).todos().rememberLastSend(QStringLiteral("earlier"), RunPartsSeed(engine.runs()).todos().lastSend().projectRoot,
                                   RunPartsSeed(engine.runs()).todos().lastSend().mode, RunPartsSeed(engine.runs()).todos().lastSend().profile);
    const QString statusBefore = engine.live().statusLine();

    send(QStringLiteral("  \n\t \n"));

    EXPECT_TRUE(engine.live().messages().isEmpty());
    EXPECT_EQ(engine.live().statusLine(), statusBefore);
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().activeTaskID(), todo);
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().context, QStringLiteral("earlier"));
    // With the foreground busy, a blank prompt that got past the first check would be waiting
    // here.
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
}

TEST_F(RequestEntryTest, WithoutModelsOnlyTheErrorRowAppearsAndTheActiveToDoFails)
{
    // A second engine is needed because the fixture's has a registry bound. This one gets the chat
    // store but no bindRegistry call, and its file is staged directly because the fixture's
    // stage() works on the other engine.
    AgentEngine bare;
    bare.sessions().setSessionStore(store.get());
    RunPartsSeed(bare.runs()).todos().setActiveTaskID(QUuid::createUuid());
    bare.chatPanel().stageAttachments({ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(notes), false}});

    // This prompt is one that a bound engine answers locally with the repository list. Getting the
    // error instead shows that the check for models comes before the local answers.
    bare.send(QStringLiteral("list my projects"));

    // Both rows come from the engine: the error, then the to-do's failure. The prompt itself gets
    // no user row, which is why the first row is expected to have the assistant role.
    ASSERT_EQ(bare.live().messages().size(), 2);
    EXPECT_EQ(bare.live().messages().first().role, ChatMessageRole::assistant);
    EXPECT_EQ(bare.live().messages().first().text, QStringLiteral("Error: restart the app"));
    EXPECT_EQ(bare.live().messages().last().text,
              QStringLiteral("⚠️ **To-do failed** — DUZIVE models are not loaded — restart the app."));
    EXPECT_FALSE(RunPartsSeed(bare.runs()).todos().activeTaskID());
    // Nothing of the request was taken: the staged file is still there.
    EXPECT_EQ(bare.live().pendingAttachments().size(), 1);
}

// Requests that one of the checks answers on the spot, and what the same request does
// with a file attached (most checks then step aside and the request runs).
TEST_F(RequestEntryTest, ChecksThatAnswerAndWhatAnAttachmentChanges)
{
    struct Row {
        const char* check;
        QString prompt;
        std::function<QStringList()> expectedRows; // after the answer, without attachment
        QString status;                            // empty: the status is not looked at
        bool answersWithAttachment;
    };
    // The first table row captures this string by reference, so it has to outlive the table.
    const QString repositoryList = ProjectTaskResolver::formatRepositoryList();
    const std::vector<Row> table{
        {"10 list projects", QStringLiteral("list my projects"),
         [&] { return QStringList{"user: list my projects", "assistant: " + repositoryList}; },
         QStringLiteral("Repositories"), false},
        {"15 casual status question", QStringLiteral("what are you working on right now"),
         [] {
             // The expected text comes from the same router that the engine asks, so rewording a
             // reply needs no change here. The dereference requires the router to have an instant
             // reply for this exact phrase; keep the two copies of it alike.
             return QStringList{"user: what are you working on right now",
                                "assistant: " + *LocalIntentRouter::instantReply("what are you working on right now")};
         },
         QStringLiteral("Done — press ↩ to send next task"), false},
        {"17 resume with nothing saved", QStringLiteral("keep going and fix the build you were doing"),
         [] {
             // This answer depends on there being no saved task. The resume test below stores one
             // under duzive.lastActionablePrompt and gets a different answer to a similar prompt.
             return QStringList{
                 "user: keep going and fix the build you were doing",
                 "assistant: I don't have a saved task to resume yet.\n\nTell me what to do — for example:\n• "
                 "\"Speed up moon animation 1000× in MoonFlightSimulator\"\n• \"Fix VoiceRecorderPro build errors\""};
         },
         QStringLiteral("No saved task — describe what you want"), false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.check);
        // The second half of the previous round leaves a queued prompt and a busy status. Without
        // these resets the expectation of an empty queue would fail from the second row on.
        engine.chatRows().setMessages({});
        engine.runStatusLine().post(StatusSource::run, QString());
        engine.chatPanel().keepQueuedPrompt(QString());
        // Marks the run busy afresh with the current clock time, so the outcome of this send does
        // not hang on what the previous one did to the run.
        keepForegroundBusy();

        send(row.prompt);
        EXPECT_EQ(rows(), row.expectedRows());
        if (!row.status.isEmpty()) {
            EXPECT_EQ(engine.live().statusLine(), row.status);
        }
        EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());

        engine.chatRows().setMessages({});
        keepForegroundBusy();
        send(row.prompt, true);
        // With an attachment the prompt reaches the queue only after events are processed. The
        // queue was found empty just above, so this wait cannot be met by an older prompt.
        ASSERT_TRUE(processEventsUntil([&] { return !engine.live().queuedPrompt().isEmpty(); }));
        EXPECT_EQ(engine.live().queuedPrompt(), row.prompt);
        EXPECT_EQ(engine.live().statusLine(), kSendBusyQueued);
        // A queued request writes no chat row yet; its text is held only as the queued prompt.
        EXPECT_TRUE(rows().isEmpty()) << rows().join(" | ").toStdString();
    }
}

TEST_F(RequestEntryTest, SwitchingByNameMovesTheChatButNotWithAnAttachment)
{
    // The send with the attachment goes first because the chat is not on ToneGenerator yet. After
    // a successful switch the path would equal the project's folder whatever this send did.
    send(QStringLiteral("work on tone generator"), true);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.live().queuedPrompt().isEmpty(); }));
    EXPECT_NE(engine.live().activeChatProjectPath(), std::optional<QString>(tone));
    EXPECT_TRUE(workspaceActions.aligned.isEmpty());

    // Clears what the first send queued, so that the empty queue expected at the end speaks for
    // the second send alone.
    engine.chatPanel().keepQueuedPrompt(QString());
    send(QStringLiteral("work on tone generator"));
    ASSERT_FALSE(engine.live().messages().isEmpty());
    EXPECT_EQ(engine.live().messages().first().text, QStringLiteral("work on tone generator"));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Chat: ToneGenerator"));
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(tone));
    ASSERT_FALSE(workspaceActions.aligned.isEmpty());
    EXPECT_EQ(workspaceActions.aligned.last(), tone);
    // The switch shows the repositories itself, and the check asks once more.
    EXPECT_GE(workspaceActions.repositoriesShown, 1);
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
}

TEST_F(RequestEntryTest, ReliefAnswersActOnlyWhileAPlanAwaitsConfirmationAndOnlyWhenTyped)
{
    // Normal memory: the words are an ordinary request.
    for (const QString& prompt : {QStringLiteral("Yes swap please"), QStringLiteral("yes OFFLOAD"),
                                  QStringLiteral("is memory high right now")}) {
        // At a ratio of 0.40 no plan awaits an answer, so even the exact relief phrases are queued
        // like other text. They arrive without event processing, since no file is attached.
        SCOPED_TRACE(prompt.toStdString());
        engine.chatPanel().keepQueuedPrompt(QString());
        send(prompt);
        EXPECT_EQ(engine.live().queuedPrompt(), prompt);
        EXPECT_TRUE(engine.live().messages().isEmpty());
    }

    // Of 16,000,000 kB in total, 0.95 in use leaves 800,000 kB available. The helper writes that
    // to its meminfo file and refreshes the monitor, so the next send already sees the high
    // reading.
    setMemory(0.95);
    // Builds the plan from the monitor's reading, as the expected source of the question text. The
    // assertion after it guards the later dereference of the confirmation prompt.
    const auto plan = MemoryStabilityService::planForLocalPressure(ResourceStabilityMonitor::shared().latest().memoryUsedRatio,
                                                                   ResourceStabilityMonitor::shared().latest().pressure);
    ASSERT_TRUE(plan && plan->needsConfirmation);

    // A task from the server never confirms anything.
    engine.chatPanel().keepQueuedPrompt(QString());
    send(QStringLiteral("yes offload"), false, RequestOrigin::remoteTask);
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("yes offload"));
    // The same key is expected to be true after the typed confirmation below, so this line proves
    // that the remote send did not set it. An unset value counts as false.
    EXPECT_FALSE(UserDefaults::standard().boolValue(QStringLiteral("duzive.preferRemoteOffload")).value_or(false));

    // The memory question shows the plan's question and leaves the status alone.
    engine.chatRows().setMessages({});
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("before"));
    // Unlike the checks in the table above, this one answers even with a file attached. The
    // capitals show that letter case does not matter to the match.
    send(QStringLiteral("why is memory so HIGH"), true);
    ASSERT_EQ(engine.live().messages().size(), 2) << rows().join(" | ").toStdString();
    EXPECT_EQ(engine.live().messages().last().text, *plan->confirmationPrompt);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("before"));

    // Typed, with or without attachments: offload is switched on.
    engine.chatRows().setMessages({});
    engine.chatPanel().keepQueuedPrompt(QString());
    send(QStringLiteral("ok, YES OFFLOAD it"), true);
    // The host is asked from the monitor rather than written out, because both the answer row and
    // the status have to name the one it picks.
    const QString host = ResourceStabilityMonitor::shared().bestRemoteHost();
    // The route thought of the offload follows as a progress row.
    ASSERT_EQ(engine.live().messages().size(), 3) << rows().join(" | ").toStdString();
    EXPECT_EQ(engine.live().messages().first().text, QStringLiteral("ok, YES OFFLOAD it"));
    EXPECT_EQ(engine.live().messages().last().role, ChatMessageRole::jobProgress);
    EXPECT_TRUE(engine.live().messages().at(1).text.startsWith(
        QStringLiteral("✅ Remote offload enabled — heavy builds and shell work will run on ") + host));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Offload enabled · ") + host);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("duzive.preferRemoteOffload")).value_or(false));
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
}

TEST_F(RequestEntryTest, ATypingCorrectionIsConfirmedAndTheCorrectedTextGoesOn)
{
    // Two words are misspelt. The first row announces the correction, and the queue then holds
    // "open the project", so the later checks and the run work with the corrected text and not
    // with what was typed.
    send(QStringLiteral("opne the projec"));
    ASSERT_FALSE(engine.live().messages().isEmpty());
    EXPECT_TRUE(engine.live().messages().first().text.startsWith(QStringLiteral("💡 ")));
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("open the project"));
}

TEST_F(RequestEntryTest, OnlyBlanksWithAStagedFileRunAsAReviewOfTheFiles)
{
    // The same kind of blank text as in the first test; only the staged file makes it a request. A
    // fixed sentence takes the place of the blanks.
    send(QStringLiteral("   "), true);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.live().queuedPrompt().isEmpty(); }));
    EXPECT_EQ(engine.live().queuedPrompt(), QStringLiteral("Review the attached files and folders."));
    EXPECT_EQ(engine.live().queuedAttachments().size(), 1);
    // The file moved rather than being copied: one attachment waits with the queued prompt and the
    // composer is empty, so the next send will not carry it again.
    EXPECT_TRUE(engine.live().pendingAttachments().isEmpty());
}

TEST_F(RequestEntryTest, TheLatestSendIsKeptForTheToDoQueue)
{
    // Root, mode and profile are left out, so the values remembered are the ones filled in: the
    // install's projects folder, the registry's agent mode and its active profile. They are
    // recorded even though the request itself is only queued.
    send(QStringLiteral("make the parser log output shorter"), false);
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().context, QString());
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().projectRoot, std::optional<QString>(DuziveInstallLayout::projectsRoot()));
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().mode, registry.agentMode());
    ASSERT_TRUE(RunPartsSeed(engine.runs()).todos().lastSend().profile);
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().profile->id, scripted.id);

    ModelProfile other = model.profile(QStringLiteral("Other"));
    other.id = QUuid::createUuid();
    // Calls the engine directly because the fixture's send has no way to pass a context or a
    // profile. Every value given here differs from the first send's, so a stale one would show.
    engine.send(QStringLiteral("tidy up the log output again"), QStringLiteral("ctx"), tone, AgentMode::max, other);
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().context, QStringLiteral("ctx"));
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().projectRoot, std::optional<QString>(tone));
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().mode, AgentMode::max);
    EXPECT_EQ(RunPartsSeed(engine.runs()).todos().lastSend().profile->name, QStringLiteral("Other"));
}

// The chat requests the model server received that carry `text` in a user message.
qsizetype conversationsCarrying(const ScriptedModelServer& server, const QString& text)
{
    qsizetype count = 0;
    for (const auto& conversation : server.conversations()) {
        for (const auto& message : conversation) {
            if (message.value("role") == QStringLiteral("user") && message.value("content").contains(text)) {
                ++count;
                // One match is enough for a conversation: with two matching user messages it still
                // adds 1. The result is a number of requests, not of messages.
                break;
            }
        }
    }
    return count;
}

TEST_F(RequestEntryTest, ARequestPassingEveryCheckReachesTheModelAndALocalAnswerSendsNothing)
{
    // Frees the foreground that the fixture marked busy; otherwise the second prompt would be
    // queued and the server would receive nothing.
    RunPartsSeed(engine.runs()).foreground().release(nullptr);
    model.alwaysText(QStringLiteral("The parser logs are tidy now."));

    send(QStringLiteral("list my projects"));
    const QString answered = QStringLiteral("make the parser log output shorter");
    send(answered);
    // Arrival at the server is awaited before the end of the run. Waiting only for the run to be
    // idle could succeed before it had started.
    ASSERT_TRUE(processEventsUntil([&] { return conversationsCarrying(model, answered) > 0; }));
    ASSERT_TRUE(processEventsUntil([&] { return !RunPartsSeed(engine.runs()).foreground().busy(); }));
    // Checked after a later request has gone out, so it covers history too: the locally answered
    // prompt is not even carried along as an earlier user message.
    EXPECT_EQ(conversationsCarrying(model, QStringLiteral("list my projects")), 0);
}

TEST_F(RequestEntryTest, AResumeStopsTheBusyRunAndStartsTheSavedTaskInFastMode)
{
    model.alwaysText(QStringLiteral("Resumed."));
    // The sentence with its trailing blank has 31 characters, and 190 more make 221, one above the
    // 220 that the resume row shows. So exactly one x is cut and the ellipsis must appear.
    const QString saved = QStringLiteral("Make the tone generator louder ") + QString(190, QLatin1Char('x'));
    ASSERT_EQ(saved.size(), 221);
    UserDefaults::standard().setString(QStringLiteral("duzive.lastActionablePrompt"), saved);
    UserDefaults::standard().setString(QStringLiteral("duzive.lastActionableProjectPath"), tone);
    // The busy run gets a token that the test holds, so that its cancellation can be seen. The
    // start time set by the fixture is kept.
    const auto busyRun = std::make_shared<CancelToken>();
    RunPartsSeed(engine.runs()).foreground().markBusy(busyRun, RunPartsSeed(engine.runs()).foreground().startedAt());
    RunPartsSeed(engine.runs()).foreground().leaveBusy();

    send(QStringLiteral("keep going"));

    // Read straight after the send, with no events processed in between: the old run is cancelled
    // within the call itself.
    EXPECT_TRUE(busyRun->isCancelled());
    ASSERT_GE(engine.live().messages().size(), 2);
    EXPECT_EQ(engine.live().messages().at(0).text, QStringLiteral("keep going"));
    EXPECT_EQ(engine.live().messages().at(1).text, QStringLiteral("↩ **Resuming your last task** (saved before the crash):\n\n")
                                                + saved.left(220) + QStringLiteral("…"));
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(tone));
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
    // The saved task runs as a request of its own (the tone generator's status may answer
    // it without the model).
    ASSERT_TRUE(processEventsUntil([&] {
        // Looks for a user row with all 221 characters. The resume row is no match, since it holds
        // only the shortened text, so a hit means that the task was sent whole.
        return std::any_of(engine.live().messages().cbegin(), engine.live().messages().cend(), [&](const ChatMessage& m) {
            return m.role == ChatMessageRole::user && m.text == saved;
        });
    }));
    // The run is waited out before the fixture and its scripted server go away.
    ASSERT_TRUE(processEventsUntil([&] { return !RunPartsSeed(engine.runs()).foreground().busy(); }));
}

// The checks are asked in a fixed order and the first that answers ends the request: with
// a name question open, a request that an earlier check answers leaves the question open,
// and the reply that the naming takes never reaches the run preparation.
TEST_F(RequestEntryTest, AnEarlierCheckAnswersFirstAndTheFirstAnswerEndsTheRequest)
{
    const QString kept = QStringLiteral("create a new app for my tide readings");
    // A name that reads like a sentence is not accepted: the call returns the marker and keeps the
    // prompt until a better name arrives. Calling it directly opens the question without a send.
    ASSERT_EQ(engine.entry().naming().finishCreateProject(QStringLiteral("BuildMeAnAppThatTracksTheTidesForMe"),
                                                          QStringLiteral("apple_app"), projects, kept),
              ProjectNaming::kPendingNameMarker);

    struct Row {
        const char* check;
        QString prompt;
        QString status;
    };
    const std::vector<Row> earlier{
        {"list projects", QStringLiteral("list my projects"), QStringLiteral("Repositories")},
        {"switch project", QStringLiteral("work on tone generator"), QStringLiteral("Chat: ToneGenerator")},
        {"casual status question", QStringLiteral("what are you working on right now"),
         QStringLiteral("Done — press ↩ to send next task")},
    };
    for (const Row& row : earlier) {
        SCOPED_TRACE(row.check);
        engine.chatRows().setMessages({});
        keepForegroundBusy();
        send(row.prompt);
        EXPECT_EQ(engine.live().statusLine(), row.status);
        ASSERT_FALSE(engine.live().messages().isEmpty());
        EXPECT_EQ(engine.live().messages().first().text, row.prompt);
        // The kept prompt must still be there after each of these answers. If the naming were
        // asked first, "list my projects" would be taken as the app's name.
        EXPECT_EQ(engine.entry().naming().pendingPrompt(), kept);
        EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
    }

    keepForegroundBusy();
    send(QStringLiteral("TideTracker"));
    // The question is closed within the send, before the project exists on disk, so the next
    // request would not be taken as a name again.
    EXPECT_FALSE(engine.entry().naming().pendingPrompt());
    // The project is written on the pool; the request ends once it is there.
    EXPECT_TRUE(processEventsUntil([this] {
        const std::optional<QString>& path = engine.live().activeChatProjectPath();
        return path && QFileInfo(*path).fileName().toLower() == QLatin1String("tidetracker");
    }));
    // The chat moved into the new project's folder.
    ASSERT_TRUE(engine.live().activeChatProjectPath());
    // The wait above does not end the test on a timeout, so the path is asserted before it is
    // dereferenced. Names are compared in lower case, which leaves the folder's own capitals open.
    const QFileInfo created(*engine.live().activeChatProjectPath());
    EXPECT_TRUE(created.isDir());
    EXPECT_EQ(created.fileName().toLower(), QStringLiteral("tidetracker"));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Done — press ↩ to send next task"));
    EXPECT_TRUE(engine.live().queuedPrompt().isEmpty());
}

TEST_F(RequestEntryTest, DeletesAskTheUserReportRefusalsAndNeverRunForARemoteTask)
{
    // Confirmations go to scripted answers for the whole test. Each answer has to be lined up
    // before the send that will ask for it.
    ScriptedDialogs::Scope dialogs;

    // A task from the server goes on as an ordinary request; nothing is asked or deleted.
    send(QStringLiteral("delete the tone generator app"), false, RequestOrigin::remoteTask);
    EXPECT_TRUE(dialogs->asked().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(tone));
    EXPECT_TRUE(std::none_of(engine.live().messages().cbegin(), engine.live().messages().cend(),
                             [](const ChatMessage& m) { return m.text.contains(QStringLiteral("🗑")); }));
    // Ends the remote request before the typed ones start. The busy mark is then set anew, so the
    // deletes below are answered while a run holds the foreground.
    engine.stop();
    keepForegroundBusy();
    // The request locked the chat to the shell project, whose upgrade to its template
    // runs on the pool: it ends before anything is deleted.
    WorkPool::pool()->waitForDone();

    // The user says no: the row and the status say so.
    engine.chatRows().setMessages({});
    dialogs->answerQuestion(false);
    send(QStringLiteral("delete the tone generator app"));
    // The count of one also confirms that the remote request had asked nothing. The question has
    // to name the full path, so that the user sees which folder is meant.
    ASSERT_EQ(dialogs->asked().size(), 1);
    EXPECT_TRUE(dialogs->asked().first().message.contains(tone));
    EXPECT_TRUE(QFileInfo::exists(tone));
    ASSERT_EQ(engine.live().messages().size(), 2);
    EXPECT_EQ(engine.live().messages().first().text, QStringLiteral("delete the tone generator app"));
    EXPECT_TRUE(engine.live().messages().last().text.startsWith(QStringLiteral("❌ **ToneGenerator** was not deleted.")));
    EXPECT_FALSE(engine.live().messages().last().text.contains(QStringLiteral("🗑")));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Not deleted: ToneGenerator"));

    // The user agrees: gone from disk, though this request's own look at the chat's lock
    // asked for the shell's upgrade again.
    engine.chatRows().setMessages({});
    dialogs->answerQuestion(true);
    send(QStringLiteral("delete the tone generator app"));
    // The folder is gone as soon as send returns; the deletion is not left to a background job.
    EXPECT_FALSE(QFileInfo::exists(tone));
    ASSERT_EQ(engine.live().messages().size(), 2);
    EXPECT_TRUE(engine.live().messages().last().text.startsWith(
        QStringLiteral("🗑 **Deleted ToneGenerator** from disk and project list.\n\n")))
        << engine.live().messages().last().text.toStdString();
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Deleted ToneGenerator"));
    // New activities are put at the front: the same first() gives "Multi delete" after the next
    // request.
    EXPECT_EQ(engine.live().activities().first().title, QStringLiteral("Project deleted"));

    // Several at once, one refused: each line says what happened, the count stays plural.
    engine.chatRows().setMessages({});
    // The answers are used in the order in which the prompt names the projects: yes for the
    // calculator, no for the browser.
    dialogs->answerQuestion(true);
    dialogs->answerQuestion(false);
    send(QStringLiteral("delete both business calculator and web browser"));
    EXPECT_FALSE(QFileInfo::exists(calculator));
    EXPECT_TRUE(QFileInfo::exists(browser));
    ASSERT_EQ(engine.live().messages().size(), 2);
    // The answer has one paragraph per project, separated by a blank line. A blank line inside one
    // of them would raise the count above 2.
    const QStringList lines = engine.live().messages().last().text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("🗑 **BusinessCalculator**: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("❌ **RovevovovareRurEvirori** (not deleted): ")));
    EXPECT_EQ(engine.live().activities().first().title, QStringLiteral("Multi delete"));
    // The activity counts the projects asked for, 2, whereas the status tells the outcome: 1
    // deleted and 1 kept.
    EXPECT_EQ(engine.live().activities().first().detail, std::optional<QString>(QStringLiteral("2 projects")));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Deleted 1 of 2 projects — 1 not deleted"));
}

} // namespace

// What the chat said about a new project is there after a restart: the chat restored is
// the chat saved, row by row, and so it is when the project's folder went meanwhile.
TEST_F(RequestEntryTest, TheChatOfANewProjectIsRestoredAfterARestartAsItWasSaved)
{
    RunPartsSeed(engine.runs()).foreground().release(nullptr);
    model.alwaysText(QStringLiteral("Added notes.md to HelloNotes."));
    // The create request whose name is asked for first, then the name.
    ASSERT_EQ(engine.entry().naming().finishCreateProject(QStringLiteral("BuildMeAnAppThatKeepsMyNotesForMe"),
                                                          QStringLiteral("apple_app"), projects,
                                                          QStringLiteral("create a new app for my notes")),
              ProjectNaming::kPendingNameMarker);
    send(QStringLiteral("HelloNotes"));
    const auto saysCreated = [this] {
        return std::any_of(engine.live().messages().cbegin(), engine.live().messages().cend(), [](const ChatMessage& m) {
            return m.text.startsWith(QStringLiteral("📁 **Created HelloNotes**"));
        });
    };
    // The created row alone is not enough. While the run is still busy, the next prompt would be
    // queued instead of starting a run of its own.
    ASSERT_TRUE(processEventsUntil([&] { return saysCreated() && !RunPartsSeed(engine.runs()).foreground().busy(); }));
    const QString next = QStringLiteral("add a notes.md file with my todo list");
    send(next);
    ASSERT_TRUE(processEventsUntil([&] {
        return conversationsCarrying(model, next) > 0 && !RunPartsSeed(engine.runs()).foreground().busy() && !engine.live().isRunning();
    }));
    const QUuid session = *engine.live().currentSessionID();
    engine.sessions().persistCurrentSession(engine.live().activeChatProjectPath());
    // Flushing between the save and the read makes the comparison rest on what reached the file.
    ChatSessionStore::flush();
    const QList<StoredChatMessage> saved = ChatSessionStore::readStored(session).messages;
    // The project's chat begins with the request that made it and the answer.
    ASSERT_GE(saved.size(), 2);
    // The chat opens with the original create request, although what was typed last to make the
    // project was just its name.
    EXPECT_EQ(saved.at(0).role, QStringLiteral("user"));
    EXPECT_EQ(saved.at(0).text, QStringLiteral("create a new app for my notes"));
    EXPECT_TRUE(saved.at(1).text.startsWith(QStringLiteral("📁 **Created HelloNotes**")));
    ASSERT_TRUE(std::any_of(saved.cbegin(), saved.cend(), [&](const StoredChatMessage& m) { return m.text == next; }));

    // The order matters: the second round removes the folder for good, so the round that needs it
    // has to come first.
    for (const bool folderGone : {false, true}) {
        SCOPED_TRACE(folderGone ? "the project's folder gone" : "the project's folder there");
        if (folderGone) {
            ASSERT_TRUE(QDir(projects + QStringLiteral("/HelloNotes")).removeRecursively());
        }
        // The restart: a new store over the same files and a new engine that restores the
        // chat of the last launch.
        ChatSessionStore restartedStore;
        // The store, the actions and the host are declared before the engine that is given
        // pointers to them. Locals are destroyed in reverse order, so the engine goes first.
        RecordingWorkspaceActions restartedActions;
        RecordingHostServices restartedHost;
        AgentEngine restarted{&restartedActions, &restartedHost};
        restarted.sessions().setSessionStore(&restartedStore);
        restarted.sessions().restoreOnLaunch(std::nullopt);
        // The restore completes while events are processed. Waiting for the session and for its
        // rows keeps the comparison from starting on an empty chat.
        ASSERT_TRUE(processEventsUntil([&] {
            return restarted.live().currentSessionID() == session && !restarted.live().messages().isEmpty();
        }));
        // Turns the live rows back into the stored form, so both sides can be compared field by
        // field. The size is asserted first because the loop indexes both lists with the same row.
        const QList<StoredChatMessage> restored = ChatSessionCodec::store(restarted.live().messages());
        ASSERT_EQ(restored.size(), saved.size());
        for (qsizetype row = 0; row < saved.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(restored.at(row).role, saved.at(row).role);
            EXPECT_EQ(restored.at(row).text, saved.at(row).text);
            EXPECT_EQ(restored.at(row).date, saved.at(row).date);
            EXPECT_EQ(restored.at(row).appWritten, saved.at(row).appWritten);
        }
        // The file keeps it all too: nothing the restore did rewrote it shorter.
        ChatSessionStore::flush();
        EXPECT_EQ(ChatSessionStore::readStored(session).messages.size(), saved.size());
        // Said where the user looks: the chat is back, and whether its folder is.
        const std::optional<ChatSessionRecord> record = restarted.sessions().currentSessionRecord();
        ASSERT_TRUE(record);
        const QString resumed = QStringLiteral("Resumed: ") + record->title;
        EXPECT_EQ(restarted.live().statusLine(),
                  folderGone ? resumed + QStringLiteral(" — its project folder ") + projects
                          + QStringLiteral("/HelloNotes is no longer on disk; the chat is kept under Home")
                             : resumed);
        // Lets background work finish before looking at the disk; otherwise a job that recreates
        // the folder could still be pending and the check for its absence would pass too early.
        WorkPool::pool()->waitForDone();
        if (folderGone) {
            // Filed under Home, locked to nothing: no new project is made where the old one was.
            EXPECT_FALSE(restarted.live().activeChatProjectPath());
            EXPECT_EQ(record->projectPath, QString());
            EXPECT_FALSE(QFileInfo::exists(projects + QStringLiteral("/HelloNotes")));
        }
    }
}
