/*
 * Runs the composer over a real engine and checks typing, pasting, dropping, picking, sending and
 * the add menu. Input goes in at the widgets, and the results are read from the controller, the
 * engine, the workspace, the preferences and the session store. The engine has no models, so a
 * submitted prompt is answered with a fixed error, which serves as proof that it was sent. Return,
 * pastes, drops and picked files are handled on a later turn of the event loop, so those tests
 * call settle() before they look; a click on send takes effect at once.
 */
#include "ChatComposerFixture.h"

#include "services/chat/ChatSessionFiles.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatAddMenu.h"
#include "views/chat/ComposerAttachmentTiles.h"
#include "views/chat/ComposerInputBox.h"
#include "views/chat/ComposerSymbolButton.h"
#include "views/common/PlainButton.h"
#include "views/settings/DuziveSettingsOpener.h"
#include "support/RecordingSettingsWindowHost.h"
#include "support/RunPartsSeed.h"
#include "support/ScopedService.h"
#include "platform/Dialogs.h"
#include "support/AnsweringDialogs.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Must match the engine's reply word for word, since the search below compares the whole text.
const QString kComposerNoRegistryReply = QStringLiteral("Error: restart the app");

// Looks through the whole chat, so it stays true once a prompt has been answered. A test that
// sends more than once must empty the messages in between.
bool composerEngineAnswered(const AgentEngine& engine)
{
    for (const ChatMessage& message : engine.live().messages()) {
        if (message.text == kComposerNoRegistryReply)
            return true;
    }
    return false;
}

// The caller owns the result. Tests that use the clipboard release() it, because the clipboard
// takes ownership; tests that drop it keep it alive until the events have been sent.
std::unique_ptr<QMimeData> composerFileMime(const QStringList& paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// A file drag entering `target` at `at`, then dropped there when `drop` is set.
void composerDragOnto(QWidget* target, const QMimeData& mime, bool drop, QPoint at = QPoint(4, 4))
{
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Stopping here leaves the drag hovering, so a test can look at the highlight before a leave
    // or a drop ends it.
    if (!drop)
        return;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
}

// Matches the full label, including an ellipsis, among the menu's own actions and does not go into
// submenus. It returns null when nothing matches, so callers assert before they trigger.
QAction* composerMenuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The open panel of the pickers: answers with fixed paths (empty: cancelled).
class ComposerPickPanel final : public AnsweringDialogs {
public:
    QStringList answer;
    int asked = 0;

    void alert(const QString&, const QString&) override {}
    bool question(const QString&, const QString&, const QString&, const QString&) override { return false; }
    std::optional<QString> openFolder(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    // The one call that gives an answer. The image picker and the file picker both come through
    // here, so asked counts the two together.
    QStringList openItems(const QString&, const QString&, bool, const QStringList&) override
    {
        ++asked;
        return answer;
    }
};

} // namespace

TEST_F(ChatComposerTest, OnlyTheMainReturnKeyWithoutShiftSubmits)
{
    // Shift decides for the main key: Control+Return still sends, Shift+Return does not. The
    // keypad's Enter is a different key in Qt and counts as a line break.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool submits;
    } cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"Control+Return", Qt::Key_Return, Qt::ControlModifier, true},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, false},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's error reply, which would otherwise make this case look sent
        // before its key is pressed.
        engine.chatRows().setMessages({});
        controller->setInput(QString());
        input().setFocus();
        QTest::keyClicks(&input(), QStringLiteral("hello"));
        EXPECT_EQ(controller->input(), QStringLiteral("hello"));

        QTest::keyClick(&input(), c.key, c.modifiers);
        // Nothing goes out inside the key event.
        EXPECT_FALSE(composerEngineAnswered(engine));
        // The submit is queued by the key press, so it needs these turns to run. Checking before
        // and after them separates a late submit from an immediate one.
        settle();

        EXPECT_EQ(composerEngineAnswered(engine), c.submits);
        if (c.submits) {
            EXPECT_TRUE(controller->input().isEmpty());
            EXPECT_TRUE(input().text().isEmpty());
        } else {
            // A key that does not send adds a line break at the cursor, so "hello" becomes "hello"
            // and a newline.
            EXPECT_EQ(controller->input(), QStringLiteral("hello\n"));
        }
    }
}

TEST_F(ChatComposerTest, TheTextFollowsTheControllerBothWays)
{
    controller->setInput(QStringLiteral("from the panel"));
    EXPECT_EQ(input().text(), QStringLiteral("from the panel"));

    input().setFocus();
    // The new character lands at the end, which also shows that setting the text from the
    // controller leaves the cursor behind it.
    QTest::keyClicks(&input(), QStringLiteral("!"));
    EXPECT_EQ(controller->input(), QStringLiteral("from the panel!"));
}

TEST_F(ChatComposerTest, PastedFilesAttachWithoutInsertingText)
{
    const QString notes = makeFile(QStringLiteral("notes.md"));
    controller->setInput(QStringLiteral("draft"));
    // The clipboard becomes the owner of the data, hence the release().
    QGuiApplication::clipboard()->setMimeData(composerFileMime({notes}).release());

    input().paste();
    settle();

    // The editor and the controller are both checked, because a file's address inserted as text
    // could show up in either.
    EXPECT_EQ(input().text(), QStringLiteral("draft"));
    EXPECT_EQ(controller->input(), QStringLiteral("draft"));
    EXPECT_EQ(pendingPaths(), QStringList{notes});
}

TEST_F(ChatComposerTest, ADropOfAFolderAndAFileAttachesBothAndOpensTheFolder)
{
    // The folder lies in the projects folder, where the workspace may open it. The plain file can
    // be anywhere in the test's home.
    const QString folder = makeWorkspaceFolder(QStringLiteral("Garden"));
    const QString file = makeFile(QStringLiteral("plan.txt"));
    const QString typed = makeFile(QStringLiteral("typed.txt"));
    // A line that names an existing path leaves the text when files come in.
    controller->setInput(QStringLiteral("look at these\n") + typed);

    const auto mime = composerFileMime({folder, file});
    composerDragOnto(composer->inputBox(), *mime, true);
    // The drop is answered at once; the files go in on a later turn.
    EXPECT_TRUE(engine.live().pendingAttachments().isEmpty());
    settle();

    // The attachments keep the order of the drop. The path typed in the text is taken out together
    // with its line break but is not attached, so two entries are expected and not three.
    EXPECT_EQ(pendingPaths(), (QStringList{folder, file}));
    EXPECT_EQ(controller->input(), QStringLiteral("look at these"));
    ASSERT_TRUE(workspace.rootURL().has_value());
    // Of the two dropped items the folder becomes the workspace root, and the file beside it does
    // not get in the way.
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), folder);
    EXPECT_FALSE(composer->isDropTargeted());
}

TEST_F(ChatComposerTest, ADropOntoTheTextAttachesAndOpensLikeADropOnTheBox)
{
    const QString folder = makeWorkspaceFolder(QStringLiteral("Kite"));
    const auto mime = composerFileMime({folder});
    // Drops on a scrolling text widget arrive at its viewport, so the events go there and not to
    // the input itself. Entering and dropping are sent apart so that the highlight can be checked
    // in between.
    composerDragOnto(input().viewport(), *mime, false, QPoint(10, 10));
    EXPECT_TRUE(composer->isDropTargeted());

    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(input().viewport(), &dropped);
    settle();

    EXPECT_FALSE(composer->isDropTargeted());
    // The editor must not insert the dropped address as text, which a text widget may do by itself
    // when a drop reaches it.
    EXPECT_TRUE(input().text().isEmpty());
    EXPECT_EQ(pendingPaths(), QStringList{folder});
    ASSERT_TRUE(workspace.rootURL().has_value());
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), folder);
}

TEST_F(ChatComposerTest, APathInPastedTextAttachesButOpensNoFolder)
{
    const QString folder = makeWorkspaceFolder(QStringLiteral("Orchard"));
    auto mime = std::make_unique<QMimeData>();
    // The data holds text and no file addresses, so the folder has to be recognised from its line.
    // That line leaves the text and becomes an attachment; "summarise this" stays.
    mime->setText(QStringLiteral("summarise this\n") + folder);
    QGuiApplication::clipboard()->setMimeData(mime.release());

    input().paste();
    settle();

    EXPECT_EQ(controller->input(), QStringLiteral("summarise this"));
    EXPECT_EQ(pendingPaths(), QStringList{folder});
    // The folder is one that the workspace could open, so an empty root shows that text alone does
    // not switch the workspace.
    EXPECT_FALSE(workspace.rootURL().has_value());
}

TEST_F(ChatComposerTest, OnlyFileDragsLightTheInputBox)
{
    const QString file = makeFile(QStringLiteral("a.txt"));
    // A drag that carries words only must leave the box unlit, as the highlight announces that
    // files will be attached.
    auto textOnly = std::make_unique<QMimeData>();
    textOnly->setText(QStringLiteral("words"));
    composerDragOnto(composer->inputBox(), *textOnly, false);
    EXPECT_FALSE(composer->isDropTargeted());

    const auto files = composerFileMime({file});
    composerDragOnto(composer->inputBox(), *files, false);
    EXPECT_TRUE(composer->isDropTargeted());

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(composer->inputBox(), &leave);
    EXPECT_FALSE(composer->isDropTargeted());
    // Hovering and leaving attach nothing; that takes a drop.
    EXPECT_TRUE(engine.live().pendingAttachments().isEmpty());
}

TEST_F(ChatComposerTest, TheSendButtonIsLiveForTextOrAttachments)
{
    const QString file = makeFile(QStringLiteral("photo.txt"));
    ComposerSymbolButton* send = composer->sendButton();
    EXPECT_EQ(send->symbol(), QStringLiteral("arrow.up.circle.fill"));

    const struct {
        const char* name;
        QString text;
        bool attach;
        bool live;
    } cases[] = {
        {"empty", QString(), false, false},
        {"blank", QStringLiteral("  \n "), false, false},
        {"text", QStringLiteral("hi"), false, true},
        {"attachment only", QString(), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Staging an empty list clears the attachments of the case before. Without it, one left
        // pending would keep the button live in a case that expects it dead.
        engine.chatPanel().stageAttachments({});
        controller->setInput(c.text);
        if (c.attach)
            RunPartsSeed(engine.runs()).queued().addAttachments({QUrl::fromLocalFile(file)});
        // Text made only of spaces and line breaks counts as empty, while an attachment is enough
        // without any text.
        EXPECT_EQ(send->isEnabled(), c.live);
        EXPECT_EQ(send->symbolColor(), c.live ? StudioTheme::accent() : StudioTheme::muted());
    }

    // It stays live while the agent runs: the prompt then queues or runs beside.
    engine.runStatusLine().setRunning(true);
    // The last case left its attachment pending, so the button was already live when the run
    // began, and the run must not turn it off.
    EXPECT_TRUE(send->isEnabled());
    engine.runStatusLine().setRunning(false);

    // Drops that attachment, so the text alone makes the button live for the click below.
    engine.chatPanel().stageAttachments({});
    controller->setInput(QStringLiteral("ship it"));
    QTest::mouseClick(send, Qt::LeftButton);
    // No settle() is needed, as a click submits within the event, unlike Return.
    EXPECT_TRUE(composerEngineAnswered(engine));
    EXPECT_TRUE(controller->input().isEmpty());
    // Sending empties the input, and with nothing attached the button goes dead again.
    EXPECT_FALSE(send->isEnabled());
}

// Walks through idle, running, editing during a run, editing after it and idle again. An edit
// outranks a run in the placeholder, while the stop button depends on the run alone.
TEST_F(ChatComposerTest, PlaceholderAndStopButtonFollowTheRunAndTheEdit)
{
    PlainButton* stop = composer->stopButton();
    EXPECT_EQ(input().placeholderText(), QStringLiteral("Plan, search, build anything\u2026"));
    EXPECT_FALSE(stop->isVisible());

    engine.runStatusLine().setRunning(true);
    // Gives the layout a turn, so the stop button has its place before its position is compared
    // with the send button's.
    QCoreApplication::processEvents();
    EXPECT_EQ(input().placeholderText(), QStringLiteral("Queue next task \u2014 \u21a9 to send"));
    ASSERT_TRUE(stop->isVisible());
    EXPECT_EQ(stop->toolTip(), QStringLiteral("Stop all agent tasks immediately"));
    EXPECT_LT(stop->geometry().right(), composer->sendButton()->geometry().left());

    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessageRole::user;
    message.text = QStringLiteral("an earlier request");
    // The message is put into the chat before its editing starts, so the edit refers to a row that
    // exists.
    engine.chatRows().setMessages({message});
    controller->startEditingMessage(message);
    EXPECT_EQ(input().placeholderText(), QStringLiteral("Edit message \u2014 \u21a9 to resend from here"));
    engine.runStatusLine().setRunning(false);
    // The run has ended but the edit has not, so the text must not fall back to the idle wording
    // yet.
    EXPECT_EQ(input().placeholderText(), QStringLiteral("Edit message \u2014 \u21a9 to resend from here"));
    controller->cancelEditingMessage();
    EXPECT_EQ(input().placeholderText(), QStringLiteral("Plan, search, build anything\u2026"));
    EXPECT_FALSE(stop->isVisible());
}

TEST_F(ChatComposerTest, ClearChatSavesFirstThenEmptiesTheChatAndItsFile)
{
    // Opens a session first, so that clearing has a record and a file to write to.
    engine.sessions().startNewChat(std::nullopt);
    // Guards the dereference on the next line, which needs an id to be present.
    ASSERT_TRUE(engine.live().currentSessionID().has_value());
    const QUuid session = *engine.live().currentSessionID();
    ChatMessage request;
    request.id = QUuid::createUuid();
    request.role = ChatMessageRole::user;
    request.text = QStringLiteral("Plan a vegetable garden");
    ChatMessage reply;
    reply.id = QUuid::createUuid();
    reply.role = ChatMessageRole::assistant;
    reply.text = QStringLiteral("Here is a plan.");
    engine.chatRows().setMessages({request, reply});

    QAction* clear = composerMenuAction(composer->addMenu()->addMenu(), QStringLiteral("Clear Chat"));
    ASSERT_NE(clear, nullptr);
    clear->trigger();

    EXPECT_TRUE(engine.live().messages().isEmpty());
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Chat cleared"));
    // Saved before it was emptied: the session took its title from the chat.
    const auto record = std::find_if(sessions.index().begin(), sessions.index().end(),
                                     [&](const ChatSessionRecord& r) { return r.id == session; });
    // The record outlives the clearing: the chat is emptied, not deleted from the index.
    ASSERT_NE(record, sessions.index().end());
    // The title holds words from the first request. An already emptied chat could not have
    // supplied them, so finding them proves the order of the two steps.
    EXPECT_TRUE(record->title.contains(QStringLiteral("vegetable garden"))) << record->title.toStdString();
    // And then the stored messages were emptied too.
    ChatSessionStore::flush();
    QFile file(ChatSessionFiles::messageFilePath(session));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonDocument stored = QJsonDocument::fromJson(file.readAll());
    // A cleared chat is stored as an empty JSON array in a file that still exists, so a missing or
    // unreadable file fails here.
    ASSERT_TRUE(stored.isArray());
    EXPECT_TRUE(stored.array().isEmpty());
}

TEST_F(ChatComposerTest, TheAddMenuShowsAndWritesThePreferencesAndOpensSettings)
{
    ChatAddMenu* menu = composer->addMenu();
    // The preference is changed from outside and the menu has to follow. Triggering "Plan" then
    // goes the other way, from the menu into the preference.
    prefs.setAgentChatMode(AgentChatMode::debug);
    EXPECT_EQ(menu->chatMode(), AgentChatMode::debug);

    QAction* plan = composerMenuAction(menu->addMenu(), QStringLiteral("Plan"));
    ASSERT_NE(plan, nullptr);
    plan->trigger();
    EXPECT_EQ(prefs.agentChatMode(), AgentChatMode::plan);

    {
        const auto settings = std::make_shared<RecordingSettingsWindowHost>();
        // The host is registered for this block only, so the call after the closing brace runs
        // without one.
        const ScopedService<DuziveSettingsOpener::SettingsWindowHost> registered(settings);
        QAction* skills = composerMenuAction(menu->addMenu(), QStringLiteral("Skills"));
        ASSERT_NE(skills, nullptr);
        skills->trigger();
        // Comparing the whole list shows that the settings were opened exactly once, at the
        // section named "rules".
        EXPECT_EQ(settings->opened, QStringList{QStringLiteral("rules")});
    }
    // Without a handler the request is only logged.
    DuziveSettingsOpener::open(SettingsSection::tools);
}

TEST_F(ChatComposerTest, TheAttachmentRowFollowsThePendingAttachments)
{
    const QString first = makeFile(QStringLiteral("one.txt"));
    const QString second = makeFile(QStringLiteral("two.txt"));
    EXPECT_FALSE(composer->attachmentRow()->isVisible());
    // Without attachments the input has its larger minimum height. Showing the row lowers that
    // minimum, and the last lines of the test check that it comes back.
    EXPECT_EQ(input().height(), ChatComposer::kTextMinHeight);

    RunPartsSeed(engine.runs()).queued().addAttachments({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    EXPECT_TRUE(composer->attachmentRow()->isVisible());
    EXPECT_EQ(composer->attachmentTiles()->tiles().size(), 2);
    EXPECT_EQ(input().height(), ChatComposer::kTextMinHeightWithAttachments);

    // A tile's remove button drops that one attachment through the controller.
    Q_EMIT composer->attachmentTiles()->removeRequested(engine.live().pendingAttachments().first().id);
    // The signal carried the id of the first attachment, so the second must be the one left.
    EXPECT_EQ(pendingPaths(), QStringList{second});
    engine.chatPanel().stageAttachments({});
    EXPECT_FALSE(composer->attachmentRow()->isVisible());
    EXPECT_EQ(input().height(), ChatComposer::kTextMinHeight);
}

// The height follows the number of lines between two limits. One line stays at the minimum, 60
// lines stop at the maximum, and the first six of them land strictly in between, which also shows
// that the input shrinks again.
TEST_F(ChatComposerTest, TheTextGrowsWithItsLinesUpTo320Points)
{
    controller->setInput(QStringLiteral("one line"));
    EXPECT_EQ(input().height(), ChatComposer::kTextMinHeight);

    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    controller->setInput(lines.join(QLatin1Char('\n')));
    EXPECT_EQ(input().height(), ChatComposer::kTextMaxHeight);

    controller->setInput(lines.mid(0, 6).join(QLatin1Char('\n')));
    EXPECT_GT(input().height(), ChatComposer::kTextMinHeight);
    EXPECT_LT(input().height(), ChatComposer::kTextMaxHeight);
}

TEST_F(ChatComposerTest, PickedFilesAttachAndAPickedFolderOpens)
{
    const QString folder = makeWorkspaceFolder(QStringLiteral("Pond"));
    const QString file = makeFile(QStringLiteral("fish.txt"));
    auto panel = std::make_shared<ComposerPickPanel>();
    // The installed panel is shared by the whole program, so the earlier one is kept here and put
    // back after the second pick.
    const auto previous = Dialogs::installed();
    Dialogs::install(panel);

    // A cancelled panel changes nothing.
    QAction* image = composerMenuAction(composer->addMenu()->addMenu(), QStringLiteral("Image"));
    ASSERT_NE(image, nullptr);
    image->trigger();
    settle();
    // The count shows that the panel really was asked, so the empty attachment list comes from the
    // cancelled answer and not from a menu entry that did nothing.
    EXPECT_EQ(panel->asked, 1);
    EXPECT_TRUE(engine.live().pendingAttachments().isEmpty());

    // The installed panel is this same object, so a new answer takes effect without installing it
    // again.
    panel->answer = {file, folder};
    // This entry sits in the file submenu, which the action search does not reach from the main
    // add menu.
    QAction* files = composerMenuAction(composer->addMenu()->fileMenu(), QStringLiteral("File or folder\u2026"));
    ASSERT_NE(files, nullptr);
    files->trigger();
    settle();
    Dialogs::install(previous);

    EXPECT_EQ(panel->asked, 2);
    // Picked items attach in the order given. The folder opens as the workspace even though it
    // comes second.
    EXPECT_EQ(pendingPaths(), (QStringList{file, folder}));
    ASSERT_TRUE(workspace.rootURL().has_value());
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), folder);
}

TEST_F(ChatComposerTest, StopEndsTheRunAndClearAllChatsEmptiesTheHistory)
{
    // Marks the engine as running without starting any work, which is enough to bring up the stop
    // button.
    engine.runStatusLine().setRunning(true);
    // Lets the button appear and take its place before it is clicked.
    QCoreApplication::processEvents();
    QTest::mouseClick(composer->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(engine.live().isRunning());
    EXPECT_FALSE(composer->stopButton()->isVisible());

    engine.sessions().startNewChat(std::nullopt);
    ChatMessage request;
    request.id = QUuid::createUuid();
    request.role = ChatMessageRole::user;
    request.text = QStringLiteral("Sketch a logo");
    engine.chatRows().setMessages({request});
    // Saves the chat, so that the history holds something to clear. The assertion below keeps the
    // last loop from passing over a history that was empty all along.
    engine.sessions().persistCurrentSession(std::nullopt);
    ASSERT_FALSE(sessions.index().isEmpty());

    QAction* clearAll = composerMenuAction(composer->addMenu()->addMenu(), QStringLiteral("Clear All Chats"));
    ASSERT_NE(clearAll, nullptr);
    clearAll->trigger();
    EXPECT_TRUE(engine.live().messages().isEmpty());
    // Looks for the old title instead of an empty index, so a record for a new blank chat may
    // remain after the clearing.
    for (const ChatSessionRecord& record : sessions.index())
        EXPECT_NE(record.title, QStringLiteral("Sketch a logo"));
}
