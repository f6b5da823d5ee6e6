#pragma once

#include "models/ChatAttachment.h"
#include "models/ChatMessage.h"
#include "models/ModelAnswer.h"
#include "models/PlanChoicePayload.h"
#include "models/StatusKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// The published values of the chat side: the transcript, the composer's inputs and the
// lines under and above the chat.
struct LiveChatValues {
    // The chat transcript of the open session.
    QList<ChatMessage> messages;
    // The one-line engine status under the chat.
    QString statusLine = QStringLiteral("Agent ready — press ↩ to send");
    // What the status line says, as its poster said it (see StatusNotice).
    StatusKind statusKind = StatusKind::waiting;
    // The model-server connection line of the chat header.
    QString connectionLine;
    // The server and model that answered last; none until a model answered.
    std::optional<ModelAnswer> lastAnswer;
    // The one prompt queued while the engine is busy.
    QString queuedPrompt;
    // The attachments of the queued prompt.
    QList<ChatAttachment> queuedAttachments;
    // The queued prompt is being edited in the queue bar.
    bool isEditingQueue = false;
    // The last prompt the user sent.
    QString lastUserPrompt;
    // Thumbs up or down per chat message.
    QHash<QUuid, qint64> messageFeedback;
    // The plan choice offered to the user and not yet answered.
    std::optional<PlanChoicePayload> pendingPlanChoice;
    // Attachments waiting in the chat composer.
    QList<ChatAttachment> pendingAttachments;
    // The id of the chat session shown.
    std::optional<QUuid> currentSessionID;
    // The project folder the chat is locked to; absent for the home chat.
    std::optional<QString> activeChatProjectPath;
    // Incremented to make the chat scroll to its end.
    qint64 chatScrollTick = 0;
};
