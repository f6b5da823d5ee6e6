#pragma once

#include "models/ChatMessage.h"
#include "services/chat/StoredChatMessage.h"

#include <QDateTime>

// A chat row for tests: a fresh id, the role and text, dated `date` (now unless given);
// an assistant row reports the failure its text does, as the engine writes one.
ChatMessage testChatMessage(ChatMessageRole role, const QString& text,
                            const QDateTime& date = QDateTime::currentDateTimeUtc());

// The same as a chat file stores it: a fresh id, the role's stored name, text and date.
StoredChatMessage testStoredChatMessage(const QString& role, const QString& text, const QDateTime& date);
