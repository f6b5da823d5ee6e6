#pragma once

#include <QtGlobal>

// Whether a process of the process group `group` still runs: ended ones waiting for a
// parent to collect them do not count. Reads /proc.
bool processGroupHasLiveMember(qint64 group);
