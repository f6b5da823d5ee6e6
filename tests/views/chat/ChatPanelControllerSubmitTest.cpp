#include "ChatPanelControllerFixture.h"
#include "services/foundation/DuziveInstallLayout.h"

#include "services/projects/ProjectDiscovery.h"

namespace {

using ChatPanelControllerSubmitTest = ChatPanelControllerFixture;

// One row of the submit table: the composer, the queue and the engine before, and what
// the one call (or none) and the composer look like after.
struct SubmitCase {
    const char* name;
    // before
    QString input;
    bool attached;     // one file waits in the composer
    QString queued;    // the queued prompt
    bool editingQueue; // the queued prompt is loaded into the composer
    bool running;
    QueueSendMode queueMode;
    // after
    std::optional<CallKind> call; // none: no request call at all
    QString sentText;
    bool queueJob;
    bool registryContext; // the context built with the registry's mode, not fast
    QString inputAfter;
    bool pendingKept; // the composer's attachments are as they were
};

TEST_F(ChatPanelControllerSubmitTest, DecisionTable)
{
    const QueueSendMode after = QueueSendMode::afterCurrent, multi = QueueSendMode::multitask;
    const std::optional<CallKind> none;
    const SubmitCase cases[] = {
        // name, input, attached, queued, editingQueue, running, queueMode,
        //   call, sentText, queueJob, registryContext, inputAfter, pendingKept
        {"blank input flushes the queued prompt as a background job", " \n ", false, "  then the packing list ",
         false, false, after, CallKind::send, "then the packing list", true, true, " \n ", true},
        {"blank input with nothing queued does nothing", "   ", false, "", false, false, after, none, "", false,
         false, "   ", true},
        {"a to-do command is the engine's and clears the input", "add task buy milk", false, "", false, false, after,
         none, "", false, false, "", true},
        {"while the queued prompt is edited, submit rewrites it", "  the new words ", true, "old words", true, false,
         after, none, "", false, false, "", false},
        {"busy in multitask mode: a job beside the run", "write the parser tests", true, "", false, true, multi,
         CallKind::send, "write the parser tests", true, false, "", true},
        {"busy in after-current mode: queued with the attachments", "write the parser tests", true, "", false, true,
         after, CallKind::queuePrompt, "write the parser tests", false, false, "", false},
        {"idle: the foreground run", "  write the parser tests\n", true, "", false, false, multi, CallKind::send,
         "write the parser tests", false, false, "", true},
        {"idle with only attachments: an empty prompt", "", true, "", false, false, after, CallKind::send, "", false,
         false, "", true},
        {"a run-now request sends what it carries", "Build a Timer app and send", false, "", false, false, after,
         CallKind::send, "Build a Timer app", false, false, "", true},
    };

    for (const SubmitCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine->calls.clear();
        engine->intents.clear();
        const ChatAttachment file = attachmentOf(project + "/main.swift");
        engine->pending = c.attached ? QList<ChatAttachment>{file} : QList<ChatAttachment>{};
        const QList<ChatAttachment> pendingBefore = engine->pending;
        engine->queued = c.queued;
        engine->queuedFiles.clear();
        engine->editingQueue = c.editingQueue;
        engine->running = c.running;
        prefs.setQueueMode(c.queueMode);
        controller->setInput(c.input);

        controller->submit();

        EXPECT_EQ(controller->input(), c.inputAfter);
        const QList<RecordingChatGateway::Call> requests = engine->calls;
        if (!c.call) {
            EXPECT_TRUE(requests.isEmpty());
        } else {
            ASSERT_EQ(requests.size(), 1);
            const RecordingChatGateway::Call& call = requests.first();
            EXPECT_EQ(call.kind, *c.call);
            EXPECT_EQ(call.text, c.sentText);
            if (call.kind == CallKind::send) {
                EXPECT_EQ(call.queueJob, c.queueJob);
                EXPECT_EQ(call.projectRoot, project);
                EXPECT_EQ(call.context, c.registryContext ? registryContext(project) : fastContext(project));
                // The engine picks mode and profile of a new or queued prompt.
                EXPECT_FALSE(call.mode.has_value());
                EXPECT_FALSE(call.profile.has_value());
            } else {
                EXPECT_EQ(call.attachments, pendingBefore);
            }
        }
        if (c.pendingKept)
            EXPECT_EQ(engine->pending, pendingBefore);
        else
            EXPECT_TRUE(engine->pending.isEmpty());
    }
}

TEST_F(ChatPanelControllerSubmitTest, RewritingTheQueuedPromptMovesTheAttachmentsIntoTheQueue)
{
    const ChatAttachment file = attachmentOf(project + "/main.swift");
    engine->pending = {file};
    engine->queued = "old words";
    engine->editingQueue = true;
    controller->setInput("  the new words ");

    controller->submit();

    EXPECT_EQ(engine->queued, "the new words");
    EXPECT_EQ(engine->queuedFiles, QList<ChatAttachment>{file});
    EXPECT_TRUE(engine->pending.isEmpty());
    EXPECT_FALSE(engine->editingQueue);
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(ChatPanelControllerSubmitTest, ToDoCommandReachesTheEngineParsed)
{
    controller->setInput("  add task buy milk  ");
    controller->submit();
    ASSERT_EQ(engine->intents.size(), 1);
    EXPECT_EQ(engine->intents.first().kind, TaskQueueIntent::Kind::add);
    EXPECT_EQ(engine->intents.first().title, "buy milk");
    EXPECT_TRUE(controller->input().isEmpty());
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(ChatPanelControllerSubmitTest, PathLinesOfExistingFilesBecomeAttachmentsBeforeTheRest)
{
    const QString notes = project + "/notes.txt";
    ASSERT_TRUE(writeTestFile(notes, "milk\n"));
    const QString missing = project + "/gone.txt";
    controller->setInput("summarise these\n" + notes + "\n" + missing);

    controller->submit();

    ASSERT_EQ(engine->pending.size(), 1);
    EXPECT_EQ(engine->pending.first().url.toLocalFile(), notes);
    ASSERT_EQ(engine->calls.size(), 1);
    // The missing path stays in the words.
    EXPECT_EQ(engine->calls.first().text, "summarise these\n" + missing);
    EXPECT_EQ(engine->calls.first().attachments.size(), 1);
}

TEST_F(ChatPanelControllerSubmitTest, AnInputOfOnlyAPathSendsTheFileWithAnEmptyPrompt)
{
    const QString notes = project + "/notes.txt";
    ASSERT_TRUE(writeTestFile(notes, "milk\n"));
    controller->setInput(notes);

    controller->submit();

    ASSERT_EQ(engine->calls.size(), 1);
    EXPECT_EQ(engine->calls.first().text, "");
    EXPECT_EQ(engine->calls.first().attachments.size(), 1);
}

TEST_F(ChatPanelControllerSubmitTest, ProjectFolderRule)
{
    const QString open = DuziveInstallLayout::projectsRoot() + "/Open";
    QDir().mkpath(open);

    // With neither a chat project nor an open folder and no source checkout on this
    // machine, no folder: the request stays in the Home chat, and nothing names (or later
    // recreates) a source folder that is not there.
    engine->lockedRoot.reset();
    EXPECT_EQ(controller->projectFolder(), std::nullopt);
    controller->setInput("explain the layout");
    controller->submit();
    ASSERT_EQ(engine->calls.size(), 1);
    EXPECT_EQ(engine->calls.first().projectRoot, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(DuziveInstallLayout::projectsRoot() + "/DUZIVE-Source"));

    // Where the program's own source tree is there, that folder.
    const QString source = ProjectDiscovery::applicationSupportRoot() + "/VirovedAruzaz";
    ASSERT_TRUE(QDir().mkpath(source));
    QFile yml(source + "/project.yml");
    ASSERT_TRUE(yml.open(QIODevice::WriteOnly));
    yml.write("name: VirovedAruzaz\n");
    yml.close();
    EXPECT_EQ(controller->projectFolder(), source);

    // The engine falls back to the open folder.
    workspace.openFolder(QUrl::fromLocalFile(open), false, false);
    EXPECT_EQ(controller->projectFolder(), open);
    // The chat's project wins over it.
    engine->lockedRoot = project;
    EXPECT_EQ(controller->projectFolder(), project);
}

TEST_F(ChatPanelControllerSubmitTest, SendButtonIsLiveWithTextOrAttachments)
{
    struct Case {
        QString input;
        bool attached;
        bool canSend;
    };
    const Case cases[] = {
        {"", false, false}, {" \n\t", false, false}, {"hi", false, true}, {"", true, true}, {" \n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString() + (c.attached ? " +file" : ""));
        controller->setInput(c.input);
        engine->pending = c.attached ? QList<ChatAttachment>{attachmentOf(project + "/main.swift")}
                                     : QList<ChatAttachment>{};
        EXPECT_EQ(controller->canSend(), c.canSend);
    }
    // A queued prompt does not light the button: Return flushes it, the button does not.
    controller->setInput("");
    engine->pending.clear();
    engine->queued = "later";
    EXPECT_FALSE(controller->canSend());
}

TEST_F(ChatPanelControllerSubmitTest, SendQueued)
{
    const ChatAttachment shot = attachmentOf(project + "/shot.png");
    const ChatAttachment composer = attachmentOf(project + "/main.swift");

    // A blank queue without attachments changes nothing.
    engine->queued = " \n ";
    engine->editingQueue = true;
    engine->pending = {composer};
    controller->sendQueued();
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_EQ(engine->queued, " \n ");
    EXPECT_TRUE(engine->editingQueue);
    EXPECT_EQ(engine->pending, QList<ChatAttachment>{composer});

    // Idle or not, it goes as a background job; the composer's attachments are replaced
    // by the queued ones, and the input is not touched.
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "idle");
        engine->calls.clear();
        engine->running = running;
        engine->queued = "  then the packing list ";
        engine->queuedFiles = {shot};
        engine->pending = {composer};
        controller->setInput("half typed");

        controller->sendQueued();

        ASSERT_EQ(engine->calls.size(), 1);
        const RecordingChatGateway::Call& call = engine->calls.first();
        EXPECT_EQ(call.kind, CallKind::send);
        EXPECT_EQ(call.text, "then the packing list");
        EXPECT_TRUE(call.queueJob);
        EXPECT_EQ(call.attachments, QList<ChatAttachment>{shot});
        EXPECT_EQ(call.context, registryContext(project));
        EXPECT_FALSE(call.mode.has_value());
        EXPECT_FALSE(call.profile.has_value());
        EXPECT_TRUE(engine->queued.isEmpty());
        EXPECT_TRUE(engine->queuedFiles.isEmpty());
        EXPECT_FALSE(engine->editingQueue);
        EXPECT_EQ(controller->input(), "half typed");
    }

    // Attachments alone are a queued prompt too.
    engine->calls.clear();
    engine->queued.clear();
    engine->queuedFiles = {shot};
    controller->sendQueued();
    ASSERT_EQ(engine->calls.size(), 1);
    EXPECT_EQ(engine->calls.first().text, "");
}

TEST_F(ChatPanelControllerSubmitTest, SubmitSoonWaitsForTheCurrentEvent)
{
    controller->setInput("write the parser tests");
    controller->submitSoon();
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_EQ(controller->input(), "write the parser tests");
    QCoreApplication::processEvents();
    ASSERT_EQ(engine->calls.size(), 1);
    EXPECT_TRUE(controller->input().isEmpty());
}

TEST_F(ChatPanelControllerSubmitTest, RemovingAnAttachmentKeepsTheOthersInOrder)
{
    const ChatAttachment a = attachmentOf(project + "/a"), b = attachmentOf(project + "/b"),
                         c = attachmentOf(project + "/c");
    engine->pending = {a, b, c};
    controller->removePendingAttachment(b.id);
    EXPECT_EQ(engine->pending, (QList<ChatAttachment>{a, c}));
    controller->removePendingAttachment(QUuid::createUuid());
    EXPECT_EQ(engine->pending, (QList<ChatAttachment>{a, c}));
}

} // namespace
