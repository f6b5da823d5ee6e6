#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/ChatMessage.h"
#include "services/chat/StoredChatMessage.h"

// Converts the live chat to what a session file keeps and back, and names a session
// after its first request. No state; touches the disk only to check that attachments
// still exist and to read canvas files back.
namespace ChatSessionCodec {

// Every message except the streaming placeholders, with its free text passed through
// the secret redactor. The canvas content and the job are not kept; the plan choice
// only on plan-choice messages, the work item only on work-trace messages.
QList<StoredChatMessage> store(const QList<ChatMessage>& messages);
// How many messages store() keeps, without storing them.
qsizetype storedCount(const QList<ChatMessage>& messages);

// One live message per stored one, each with a new identifier and the current time, the
// rows as they were saved. Attachments that no longer exist are dropped; a canvas file
// is read back.
QList<ChatMessage> restore(const QList<StoredChatMessage>& stored);

// For a chat saved by an earlier run of the program: the progress rows that announced a
// job running or queued whose end never followed say that it was interrupted (no job
// outlives the program, and nothing restored may claim to run). A row that names its job
// ended when that job's card follows it; a row from before rows named their jobs, when
// any result (a card, a reply) follows it. Returns how many rows were marked; a row
// marked once is not marked again.
qsizetype markInterruptedJobs(QList<ChatMessage>& messages);

// The text of a progress row that announced a running or queued job ("🔄 …",
// "📋 Queued background job: …") once it was interrupted: "⏹ Interrupted: " and what
// the job was. None for any other text.
std::optional<QString> interruptedProgressText(const QString& text);

// The first line of the first user request that is not blank, after its secrets are
// masked: with a leading pasted path, what follows it (or the path's last component);
// cut to 48 characters and "…". `fallback` when no user request has text.
QString title(const QList<ChatMessage>& messages, const QString& fallback);
QString title(const QList<StoredChatMessage>& messages, const QString& fallback);

} // namespace ChatSessionCodec
