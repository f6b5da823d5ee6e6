#pragma once

#include "models/ChatAttachment.h"
#include "models/ChatMessage.h"

#include <QList>
#include <QString>
#include <QUuid>

class ActivityRecorder;
class ChatRows;
class LiveState;
class RunStatusLine;

// What the chat panel changes in the published values, and nothing more: the views
// reach the engine's live state for writing only through these. The one writer of the
// composer's values (the queued prompt and its attachments, the queue edit, the last
// user prompt, the staged attachments, the feedback, the open thinking block), which the
// runs change through it too; rows and the status line go to their own writers. Main
// thread only.
class ChatPanelActions {
public:
    ChatPanelActions(LiveState& live, ChatRows& rows, RunStatusLine& statusLine, ActivityRecorder& activity);

    // The transcript after the user deleted a row or cut it before a message sent again.
    void replaceTranscript(const QList<ChatMessage>& messages);
    // The thumbs up or down the user gave a chat message: its entry in the feedback
    // table set to `value`, every other kept.
    void rateMessage(const QUuid& messageID, qint64 value);
    // A status line of the composer's own (dictation) under the chat.
    void showComposerStatus(const QString& line);
    // The live thinking block of the chat opened or closed.
    void expandThinking(bool expanded);
    // The attachments waiting in the composer.
    void stageAttachments(const QList<ChatAttachment>& attachments);
    // The queued prompt being edited in the queue bar, and the edit kept.
    void editQueue(bool editing);
    void keepQueuedPrompt(const QString& prompt);
    void keepQueuedAttachments(const QList<ChatAttachment>& attachments);
    // The prompt of a message the user sends again.
    void rememberUserPrompt(const QString& prompt);
    // The transcripts on the general clipboard.
    void copyChatToPasteboard();
    void copyLiveActivityToPasteboard();

private:
    LiveState& m_live;
    ChatRows& m_rows;
    RunStatusLine& m_statusLine;
    ActivityRecorder& m_activity;
};
