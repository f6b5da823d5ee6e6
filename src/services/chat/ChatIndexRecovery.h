#pragma once

#include <QByteArray>
#include <QList>

#include "services/chat/ChatSessionRecord.h"

// What the store does when "index.json" no longer decodes, or is missing while message
// files are there. Loading either as an empty index would hide every chat and the next
// save would make that final, so the index is rebuilt from what still reads: the
// complete records of the damaged file, then one record per message file that decodes
// and that no salvaged record names. A message file that fails to decode is left where
// it is and reported in the log.
//
// The order makes a crash at any point harmless: a copy of the damaged file is kept
// first (".damaged-<time>" next to it, never deleted), then the rebuilt index replaces
// the original in one atomic rename. Until that rename the damaged file stays in place,
// and the next load rebuilds again.
namespace ChatIndexRecovery {

// Copies the damaged "index.json" aside. False when no copy could be made: then nothing
// may be written over the original.
bool keepCopy();

// `damaged` is what was read from "index.json" (possibly nothing).
QList<ChatSessionRecord> rebuild(const QByteArray& damaged);

// Whether the folder holds any message file.
bool hasMessageFiles();

} // namespace ChatIndexRecovery
