/*
 * Checks what the actions on a chat bubble do to the message list, the log, the clipboard and the
 * workspace's canvas. The deletion tests fill a real AgentEngine through chatRows() and read the
 * outcome back through live(), the same list the deletion works on. Copying is checked against the
 * system clipboard, and opening in the canvas against a WorkspaceStore.
 */
#include "views/chat/ChatBubbleActions.h"

#include "models/ChatMessage.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioLog.h"
#include "services/workspace/WorkspaceStore.h"
#include "support/TestChatMessage.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace {

QStringList bubbleActionTexts(const QList<ChatMessage>& messages)
{
    QStringList texts;
    for (const ChatMessage& message : messages)
        texts << message.text;
    return texts;
}

} // namespace

TEST(ChatBubbleActions, DeleteRemovesEveryMessageWithTheIdInOrderAndLogs)
{
    AgentEngine engine;
    ChatMessage twin = testChatMessage(ChatMessageRole::assistant, QStringLiteral("twin 1"));
    // The copy keeps the id while text and role change, so two different messages share one id and
    // both must go.
    ChatMessage twinAgain = twin;
    twinAgain.text = QStringLiteral("twin 2");
    twinAgain.role = ChatMessageRole::toolLog;
    const QList<ChatMessage> chat{testChatMessage(ChatMessageRole::user, QStringLiteral("a")), twin,
                                  testChatMessage(ChatMessageRole::assistant, QStringLiteral("b")), twinAgain,
                                  testChatMessage(ChatMessageRole::user, QStringLiteral("c"))};
    engine.chatRows().setMessages(chat);

    // The row's own copy of the message, as a bubble holds it.
    ChatBubbleActions::deleteMessage(engine.live(), engine.chatPanel(), engine.live().messages().at(1));
    EXPECT_EQ(bubbleActionTexts(engine.live().messages()), (QStringList{"a", "b", "c"}));
    // The log lists its newest entry first, so this is the one the deletion wrote.
    const StudioLogEntry newest = StudioLog::entries().first();
    EXPECT_EQ(newest.level, QStringLiteral("INFO"));
    EXPECT_EQ(newest.message, QStringLiteral("Deleted chat message"));

    // An id that is gone changes nothing.
    ChatBubbleActions::deleteMessage(engine.live(), engine.chatPanel(), twin);
    EXPECT_EQ(bubbleActionTexts(engine.live().messages()), (QStringList{"a", "b", "c"}));
}

TEST(ChatBubbleActions, DeleteSoonWaitsForTheNextTurn)
{
    AgentEngine engine;
    const ChatMessage message = testChatMessage(ChatMessageRole::user, QStringLiteral("bye"));
    engine.chatRows().setMessages({message});
    ChatBubbleActions::deleteMessageSoon(engine.live(), engine.chatPanel(), message);
    // The message is still there after the call; it goes once the event loop runs, which lets a
    // bubble's click handler finish before its row disappears.
    EXPECT_EQ(engine.live().messages().size(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine.live().messages().isEmpty());
}

TEST(ChatBubbleActions, CopyPutsTheUnstrippedTextOnTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Known older text makes sure that the comparison below cannot pass on what the clipboard
    // already held.
    clipboard->setText(QStringLiteral("something older"));
    // Both the tool call and the final line break must reach the clipboard unchanged.
    const QString text = QStringLiteral("Reading.\n{\"name\": \"read_file\", \"arguments\": {\"path\": \"a\"}}\n");
    ChatBubbleActions::copyMessage(testChatMessage(ChatMessageRole::assistant, text));
    EXPECT_EQ(clipboard->text(), text);
}

class ChatBubbleCanvasTest : public TestHomeFixture {};

TEST_F(ChatBubbleCanvasTest, OpenInCanvasPicksTheLanguageAndShowsTheCanvas)
{
    WorkspaceStore workspace;
    struct Case {
        std::optional<QString> path;
        QString language;
        QString expected;
    };
    // A given language wins even over the file's extension, so main.py with "Swift" stays Swift.
    // Only an empty language is worked out from the path, giving Python for .py, and with no path
    // either it becomes Plain Text.
    const QList<Case> cases = {
        {std::nullopt, QStringLiteral("Code"), QStringLiteral("Code")},
        {QStringLiteral("/p/main.py"), QStringLiteral("Swift"), QStringLiteral("Swift")},
        {QStringLiteral("/p/main.py"), QString(), QStringLiteral("Python")},
        {std::nullopt, QString(), QStringLiteral("Plain Text")},
    };
    for (const Case& c : cases) {
        // Going back to the editor in each round makes the last check prove that this call
        // switched the panel, not the one before.
        workspace.setMainPanel(MainPanel::editor);
        workspace.openInCanvas(c.path, QStringLiteral("print(1)"), c.language);
        EXPECT_EQ(workspace.canvasPath(), c.path);
        EXPECT_EQ(workspace.canvasContent(), QStringLiteral("print(1)"));
        EXPECT_EQ(workspace.canvasLanguage(), c.expected);
        EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    }
}
