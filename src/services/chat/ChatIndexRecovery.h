#pragma once

#include <QByteArray>
#include <QList>

#include "services/chat/ChatSessionRecord.h"

// What the store does with an "index.json" that no longer decodes. Loading it as an
// empty index would hide every chat and the next save would overwrite the file for
// good, so the damaged file is first moved aside (renamed with a ".damaged-<time>"
// suffix, never deleted; it stays in place when it cannot be moved) and the index is rebuilt from what still reads: the
// complete records of the damaged file, then one record per message file that
// decodes and that no salvaged record names. A message file that fails to decode is
// left where it is and reported in the log.
namespace ChatIndexRecovery {

// `damaged` is what was read from "index.json" (possibly nothing).
QList<ChatSessionRecord> recover(const QByteArray& damaged);

} // namespace ChatIndexRecovery
