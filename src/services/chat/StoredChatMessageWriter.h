#pragma once

#include <QByteArray>
#include <QList>

#include "services/chat/StoredChatMessage.h"

// A message file's bytes written straight from the messages: the same bytes as the
// compact JSON document of their toJson() objects, without making those objects first,
// which cost more than writing the file. A message with a key beyond the ones every
// message has (id, role, text, attachment paths, date) is written through its object.
namespace StoredChatMessageWriter {

QByteArray compactArray(const QList<StoredChatMessage>& messages);

} // namespace StoredChatMessageWriter
