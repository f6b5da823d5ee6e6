#pragma once

#include <QUuid>
#include <QWidget>

class ChatPanelActions;
class LiveState;
class QAbstractButton;

// Thumbs up and thumbs down under one agent reply. The rating lives only in the engine's
// feedback table: the bar writes 1 or -1 under its message and redraws from the table
// whenever it changes, so every bar of the same message agrees.
class MessageFeedbackBar : public QWidget {
    Q_OBJECT

public:
    MessageFeedbackBar(const LiveState& live, ChatPanelActions& chatPanel, const QUuid& messageID, QWidget* parent = nullptr);

    const QUuid& messageID() const { return m_messageID; }

    QAbstractButton* thumbsUpButton() const { return m_up; }
    QAbstractButton* thumbsDownButton() const { return m_down; }

private:
    void rate(qint64 value);
    void refresh();

    const LiveState& m_live;
    ChatPanelActions& m_chatPanel;
    QUuid m_messageID;
    QAbstractButton* m_up = nullptr;
    QAbstractButton* m_down = nullptr;
};
