#include "ChatPanelEngineFixture.h"

#include "services/chat/ChatSessionStore.h"
#include "services/engine/live/LiveState.h"

namespace {

// The streamed text of a run's steps, through the chat panel and the real engine: each
// step's words begin a paragraph of their own in the live row, and once the run has ended
// the chat, as shown and as saved, keeps the answer on its own and says it once.
class ChatPanelStreamedStepsTest : public ChatPanelEngineFixture {
protected:
    void SetUp() override
    {
        ChatPanelEngineFixture::SetUp();
        openNotesProjectAndMakeController();
    }

    std::optional<QString> streamedRow() const
    {
        for (const ChatMessage& row : engine->live().messages()) {
            if (row.role == ChatMessageRole::streaming)
                return row.text;
        }
        return std::nullopt;
    }

    qsizetype chatRequests() { return model.http().requests(QStringLiteral("POST"), model.chatPath()).size(); }

    // The chat as its roles and texts, for a failure's message.
    std::string transcript() const
    {
        QStringList rows;
        for (const ChatMessage& message : engine->live().messages())
            rows.append(caseName(message.role) + QStringLiteral(": ") + message.text);
        return rows.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(ChatPanelStreamedStepsTest, EachStepsTextKeepsItsOwnParagraph)
{
    // Calls written in the text, as local models write them: the text streams, calls and all.
    model.replyText(QStringLiteral("I will read the notes first.\n"
                                   "{\"name\": \"read_file\", \"arguments\": {\"path\": \"notes.md\"}}"));
    model.replyText(QStringLiteral("The notes list milk and bread.\n"
                                   "{\"name\": \"write_file\", \"arguments\": {\"path\": \"todo.md\", "
                                   "\"content\": \"- milk\\n- bread\\n\"}}"));
    const QString answer = QStringLiteral("Done - todo.md holds the list.");
    model.replyTextHeld(answer);
    // A request the agent loop takes with its tools, so that there are steps to stream.
    controller->setInput(QStringLiteral("write a file todo.md with the items of notes.md"));
    controller->submit();

    ASSERT_TRUE(processEventsUntil([this] { return chatRequests() >= 3; })) << chatRequests() << " requests\n"
                                                                            << transcript();
    ASSERT_TRUE(processEventsUntil([this] {
        const std::optional<QString> row = streamedRow();
        return row && row->contains(QStringLiteral("milk and bread"));
    })) << transcript();
    const QString row = *streamedRow();
    const qsizetype first = row.indexOf(QStringLiteral("I will read the notes first."));
    const qsizetype second = row.indexOf(QStringLiteral("}\n\nThe notes list milk and bread."));
    EXPECT_GE(first, 0) << row.toStdString();
    EXPECT_GT(second, first) << row.toStdString();

    model.http().releaseHeld();
    ASSERT_TRUE(processEventsUntil([this] {
        return !engine->live().isRunning() && !RunPartsSeed(engine->runs()).foreground().busy();
    })) << transcript();

    // The live row is gone; the answer is a row of its own, said once more as the run's
    // closing progress line, not once per closing step.
    EXPECT_FALSE(streamedRow()) << transcript();
    qsizetype answerRows = 0;
    QStringList closingLines;
    for (const ChatMessage& message : engine->live().messages()) {
        answerRows += message.role == ChatMessageRole::assistant && message.text == answer;
        if (message.role == ChatMessageRole::jobProgress && message.text.startsWith(QStringLiteral("✓ ")))
            closingLines.append(message.text);
        EXPECT_FALSE(message.text.contains(QStringLiteral("first.The notes"))) << transcript();
        EXPECT_FALSE(message.text.contains(QStringLiteral("bread.Done"))) << transcript();
    }
    EXPECT_EQ(answerRows, 1) << transcript();
    EXPECT_EQ(closingLines.join(QLatin1Char('\n')).toStdString(), (QStringLiteral("✓ ") + answer).toStdString());

    // The saved chat holds the same rows.
    ChatSessionStore::flush();
    const std::optional<QUuid> session = engine->live().currentSessionID();
    ASSERT_TRUE(session);
    const QList<StoredChatMessage> saved = ChatSessionStore::readStored(*session).messages;
    QStringList savedTexts;
    for (const StoredChatMessage& message : saved)
        savedTexts.append(message.text);
    QStringList shownTexts;
    for (const ChatMessage& message : engine->live().messages())
        shownTexts.append(message.text);
    EXPECT_EQ(savedTexts.join(QStringLiteral("\n---\n")).toStdString(),
              shownTexts.join(QStringLiteral("\n---\n")).toStdString());
}

} // namespace
