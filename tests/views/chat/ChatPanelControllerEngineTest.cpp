#include "ChatPanelEngineFixture.h"

#include "services/tools/XcodeProjectNames.h"

#include <QDir>
#include <QTest>

namespace {

// The controller in front of the real engine: a prompt typed into the composer reaches
// the model server with the workspace context and leaves the composer empty.
class ChatPanelControllerEngineTest : public ChatPanelEngineFixture {
protected:
    void SetUp() override
    {
        ChatPanelEngineFixture::SetUp();
        project = openNotesProjectAndMakeController();
    }

    QString project;
};

TEST_F(ChatPanelControllerEngineTest, SubmittedPromptReachesTheModelServer)
{
    model.alwaysText(QStringLiteral("Milk and bread are on the list."));
    controller->setInput(QStringLiteral("  rename the heading in notes.md to Groceries and keep the items \n"));
    ASSERT_TRUE(controller->canSend());

    controller->submit();
    EXPECT_TRUE(controller->input().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([this] { return !model.conversations().isEmpty(); }, 10'000));
    const QString prompt = QStringLiteral("rename the heading in notes.md to Groceries and keep the items");
    bool sawPrompt = false;
    for (const auto& conversation : model.conversations()) {
        for (const auto& message : conversation) {
            if (message.value(QStringLiteral("role")) == QStringLiteral("user")
                && message.value(QStringLiteral("content")).contains(prompt))
                sawPrompt = true;
        }
    }
    EXPECT_TRUE(sawPrompt);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !engine->live().isRunning(); }, 10'000));
    // The user's row is the trimmed prompt.
    bool userRow = false;
    for (const ChatMessage& message : engine->live().messages())
        userRow = userRow || (message.role == ChatMessageRole::user && message.text == prompt);
    EXPECT_TRUE(userRow);
}

} // namespace
