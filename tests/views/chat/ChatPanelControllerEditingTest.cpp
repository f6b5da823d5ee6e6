/*
 * Covers changing a message that was already sent and running the chat again from that point. The
 * controller works against a recording gateway that notes each stop and send, along with the
 * transcript at that moment, so the tests can check the order of steps as well as the end result.
 * An edit goes through startEditingMessage, setInput and submit; a reapply takes a message id and
 * uses either the stored text or what is typed in the input. In both the transcript is cut before
 * the message itself, which is then sent anew.
 */
#include "ChatPanelControllerFixture.h"

#include "services/foundation/StudioLog.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

class ChatPanelControllerEditingTest : public ChatPanelControllerFixture {
protected:
    // The log lists its newest entry first, so first() is the latest line. An empty log gives an
    // empty string, since first() must not be called on an empty list.
    static QString newestLogLine()
    {
        const QList<StudioLogEntry> entries = StudioLog::entries();
        return entries.isEmpty() ? QString() : entries.first().message;
    }

    // Keeps the messages as they were before the action, so that the expected cut can be written
    // as the first n of them.
    QList<ChatMessage> transcript;
};

// Editing the third of five messages and submitting new words, in each engine state:
// where the transcript is cut, whether the run is stopped first, and how it goes out.
TEST_F(ChatPanelControllerEditingTest, EditAndResendTable)
{
    struct Case {
        const char* name;
        bool running;
        int runningTasks;
        QueueSendMode queueMode;
        bool stopped;
        bool queueJob;
        QString logged;
    };
    const QString truncation = QStringLiteral("Edit message — resend from truncation");
    const QString multitask = QStringLiteral("Edit message — multitask resend");
    // The queue mode matters only while something runs. After-current mode stops the run and then
    // sends normally; multitask mode stops nothing and sends the message as a queued job. A single
    // concurrent task counts as running even when the running flag is false. When idle, both modes
    // give the same plain send.
    const Case cases[] = {
        {"idle", false, 0, QueueSendMode::afterCurrent, false, false, truncation},
        {"idle in multitask mode", false, 0, QueueSendMode::multitask, false, false, truncation},
        {"running, after current", true, 0, QueueSendMode::afterCurrent, true, false, truncation},
        {"running, multitask", true, 0, QueueSendMode::multitask, false, true, multitask},
        {"a concurrent task counts as running (multitask)", false, 1, QueueSendMode::multitask, false, true,
         multitask},
        {"a concurrent task counts as running (after current)", false, 1, QueueSendMode::afterCurrent, true, false,
         truncation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transcript = fiveMessages();
        engine->chat = transcript;
        // The engine and controller are shared by all rows, so calls recorded for the previous row
        // have to go before the counts below mean anything.
        engine->calls.clear();
        engine->running = c.running;
        engine->runningTasks = c.runningTasks;
        prefs.setQueueMode(c.queueMode);
        // Stopping writes a line into the chat; the resend must not carry it.
        engine->onStop = [this] { engine->chat.append(testChatMessage(ChatMessageRole::toolLog, "⏹ Stopped")); };

        controller->startEditingMessage(transcript.at(2));
        EXPECT_EQ(controller->input(), "message 2");
        // The spaces and the line break around the words are there to show that an edited message
        // is trimmed before it is sent.
        controller->setInput("  message two, better \n");
        controller->submit();

        // Message 2 is the third of five, so messages 0 and 1 remain; the edited message and the
        // two after it are dropped.
        EXPECT_EQ(engine->chat, transcript.first(2));
        EXPECT_TRUE(controller->input().isEmpty());
        EXPECT_FALSE(controller->editingMessageID().has_value());
        EXPECT_EQ(engine->lastPrompt, "message two, better");

        const QList<RecordingChatGateway::Call> stops = engine->callsOf(CallKind::stop);
        EXPECT_EQ(stops.size(), c.stopped ? 1 : 0);
        const QList<RecordingChatGateway::Call> sends = engine->callsOf(CallKind::send);
        ASSERT_EQ(sends.size(), 1);
        const RecordingChatGateway::Call& send = sends.first();
        // When a run is stopped, the stop has to be the very first call. Sending first would start
        // the new run only to have it stopped.
        if (c.stopped) {
            EXPECT_EQ(engine->calls.first().kind, CallKind::stop);
        }
        // This is the transcript as the send saw it. It proves that the cut came before the send
        // and that the line written by the stop is not in it.
        EXPECT_EQ(send.messagesAtCall, transcript.first(2));
        EXPECT_EQ(send.text, "message two, better");
        EXPECT_EQ(send.queueJob, c.queueJob);
        EXPECT_EQ(send.projectRoot, project);
        EXPECT_EQ(send.mode, AgentMode::max);
        // Ends the test here if there is no profile, because the next line dereferences the
        // optional.
        ASSERT_TRUE(send.profile.has_value());
        EXPECT_EQ(send.profile->id, profile.id);
        EXPECT_EQ(send.context, registryContext(project));
        EXPECT_EQ(newestLogLine(), c.logged);
    }
}

TEST_F(ChatPanelControllerEditingTest, StartingAnEditLeavesQueueEditingAndLoadsTheAttachments)
{
    ChatMessage message = testChatMessage(ChatMessageRole::user, "look at these");
    const ChatAttachment shot = attachmentOf(project + "/shot.png");
    message.attachments = {shot};
    engine->chat = {message};
    engine->editingQueue = true;
    // A different file is already pending, so the check below shows that the message's attachments
    // replace the pending ones and are not added to them.
    engine->pending = {attachmentOf(project + "/main.swift")};
    QSignalSpy editing(controller.get(), &ChatPanelController::editingMessageIDChanged);

    controller->startEditingMessage(message);
    EXPECT_FALSE(engine->editingQueue);
    EXPECT_EQ(controller->editingMessageID(), message.id);
    EXPECT_EQ(controller->input(), "look at these");
    EXPECT_EQ(engine->pending, QList<ChatAttachment>{shot});
    // Leaving queue editing and loading the message must amount to a single change signal.
    EXPECT_EQ(editing.count(), 1);

    controller->cancelEditingMessage();
    EXPECT_FALSE(controller->editingMessageID().has_value());
    EXPECT_TRUE(controller->input().isEmpty());
    EXPECT_TRUE(engine->pending.isEmpty());
    // Neither starting nor cancelling an edit may reach the engine as a stop or a send.
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(ChatPanelControllerEditingTest, EditedMessageResendsItsAttachments)
{
    ChatMessage message = testChatMessage(ChatMessageRole::user, "look at these");
    const ChatAttachment shot = attachmentOf(project + "/shot.png");
    message.attachments = {shot};
    engine->chat = {testChatMessage(ChatMessageRole::user, "earlier"), message};

    controller->startEditingMessage(message);
    // Only the picture goes again, without words.
    controller->setInput(" ");
    // The input is blank, but the loaded attachment is enough for the submit to go through. A
    // blank edit without attachments ends early, as the next test shows.
    controller->submit();

    ASSERT_EQ(engine->calls.size(), 1);
    EXPECT_EQ(engine->calls.first().text, "");
    EXPECT_EQ(engine->calls.first().attachments, QList<ChatAttachment>{shot});
    // Only "earlier" is left of the two messages, as the cut falls before the edited one.
    EXPECT_EQ(engine->chat.size(), 1);
}

TEST_F(ChatPanelControllerEditingTest, NothingIsSentWhenTheEditedMessageIsGoneOrTheInputBlank)
{
    // A blank submit ends before the edit: nothing is sent and edit mode stays on.
    transcript = fiveMessages();
    engine->chat = transcript;
    controller->startEditingMessage(transcript.at(2));
    // This message has no attachments, so blank input leaves nothing to send.
    controller->setInput("\n  \n");
    controller->submit();
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_EQ(engine->chat, transcript);
    EXPECT_EQ(controller->editingMessageID(), transcript.at(2).id);
    EXPECT_EQ(controller->input(), "\n  \n");

    // The message disappears (a new chat) before the submit: nothing is sent, and the
    // input and edit mode are cleared all the same.
    controller->setInput("message two, better");
    // Removes the edited message from the transcript while the controller still holds its id, so
    // the submit finds no place to cut.
    engine->chat.clear();
    controller->submit();
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_TRUE(controller->input().isEmpty());
    EXPECT_FALSE(controller->editingMessageID().has_value());
}

TEST_F(ChatPanelControllerEditingTest, ToDoCommandWhileEditingKeepsEditMode)
{
    transcript = fiveMessages();
    engine->chat = transcript;
    controller->startEditingMessage(transcript.at(2));

    // Input that reads as a to-do command is consumed before the edit is looked at: the input is
    // cleared, but nothing is sent and the transcript is not cut.
    controller->setInput("add task buy milk");
    controller->submit();
    EXPECT_TRUE(controller->input().isEmpty());
    EXPECT_EQ(controller->editingMessageID(), transcript.at(2).id);
    EXPECT_TRUE(engine->calls.isEmpty());

    // Edit mode survived the command, so this next submit replaces message 2 and does not append a
    // new message.
    controller->setInput("message two, again");
    controller->submit();
    ASSERT_EQ(engine->calls.size(), 1);
    EXPECT_EQ(engine->calls.first().text, "message two, again");
    EXPECT_EQ(engine->chat, transcript.first(2));
}

TEST_F(ChatPanelControllerEditingTest, EditAndReapplyResendsTheMessageAfterTheCurrentEvent)
{
    transcript = fiveMessages();
    engine->chat = transcript;
    controller->editAndReapply(transcript.at(2));
    // So far only the edit has been started. The submit waits for the event loop, so the caller's
    // own event finishes first.
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_EQ(controller->editingMessageID(), transcript.at(2).id);

    QCoreApplication::processEvents();
    ASSERT_EQ(engine->calls.size(), 1);
    EXPECT_EQ(engine->calls.first().text, "message 2");
    EXPECT_FALSE(engine->calls.first().queueJob);
    EXPECT_EQ(engine->chat, transcript.first(2));
}

TEST_F(ChatPanelControllerEditingTest, ReapplyFromAMessageStopsCutsAndResends)
{
    transcript = fiveMessages();
    // Reapply acts on user messages only, so row 3 is given that role here. Its text is padded to
    // show that stored text is sent without trimming.
    transcript[3].role = ChatMessageRole::user;
    transcript[3].text = "  message 3 as typed \n";
    engine->chat = transcript;
    engine->running = true;
    engine->onStop = [this] { engine->chat.append(testChatMessage(ChatMessageRole::toolLog, "⏹ Stopped")); };
    // Blank input counts as nothing typed, which makes the reapply fall back on the message's
    // stored text.
    controller->setInput(" \n");

    controller->reapplyUserMessage(transcript.at(3).id);

    ASSERT_EQ(engine->calls.size(), 2);
    EXPECT_EQ(engine->calls.at(0).kind, CallKind::stop);
    const RecordingChatGateway::Call& send = engine->calls.at(1);
    EXPECT_EQ(send.kind, CallKind::send);
    // The stored text goes as it is, and the cut is read after the stop.
    EXPECT_EQ(send.text, "  message 3 as typed \n");
    // Rows 0 to 2 remain. The reapplied message is left out because it travels as the text of the
    // send, and the line added by the stop is gone too.
    EXPECT_EQ(send.messagesAtCall, transcript.first(3));
    EXPECT_FALSE(send.queueJob);
    EXPECT_EQ(send.mode, AgentMode::max);
    ASSERT_TRUE(send.profile.has_value());
    EXPECT_EQ(send.profile->id, profile.id);
    EXPECT_EQ(send.context, registryContext(project));
    EXPECT_EQ(engine->lastPrompt, "  message 3 as typed \n");
    // The blank input is left as it was.
    EXPECT_EQ(controller->input(), " \n");
    EXPECT_EQ(newestLogLine(), "Reapply chat from message");
}

TEST_F(ChatPanelControllerEditingTest, ReapplyWithTypedTextHandsItUntrimmedToStopAndReapply)
{
    transcript = fiveMessages();
    engine->chat = transcript;
    controller->setInput("  use the blue theme instead \n");

    controller->reapplyUserMessage(transcript.at(2).id);

    ASSERT_EQ(engine->calls.size(), 1);
    const RecordingChatGateway::Call& call = engine->calls.first();
    // With typed text the controller makes one combined call in place of a separate stop and send,
    // and passes the text on with its spaces and line break.
    EXPECT_EQ(call.kind, CallKind::stopAndReapply);
    EXPECT_EQ(call.text, "  use the blue theme instead \n");
    EXPECT_EQ(call.projectRoot, project);
    EXPECT_EQ(call.mode, AgentMode::max);
    ASSERT_TRUE(call.profile.has_value());
    EXPECT_EQ(call.profile->id, profile.id);
    EXPECT_EQ(call.context, registryContext(project));
    // On this route the controller does not cut the transcript itself, so it is still complete
    // after the call.
    EXPECT_EQ(engine->chat, transcript);
    EXPECT_TRUE(controller->input().isEmpty());
}

TEST_F(ChatPanelControllerEditingTest, ReapplyIgnoresMissingAndNonUserMessages)
{
    transcript = fiveMessages();
    engine->chat = transcript;
    controller->reapplyUserMessage(transcript.at(1).id); // an assistant row
    // A fresh id matches no message, so the reapply must end without a stop, a cut or a send.
    controller->reapplyUserMessage(QUuid::createUuid());
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_EQ(engine->chat, transcript);

    // Editing an assistant row sends nothing either.
    controller->startEditingMessage(transcript.at(1));
    controller->submit();
    EXPECT_TRUE(engine->calls.isEmpty());
    // The refused edit must also leave the transcript whole: checking the role only after the cut
    // would already have lost messages.
    EXPECT_EQ(engine->chat, transcript);
}

} // namespace
