#pragma once

#include <QtGlobal>

// Whether a process of the process group `group` still runs: ended ones waiting for a
// parent to collect them do not count. Reads /proc.
bool processGroupHasLiveMember(qint64 group);

// Whether a live process holds `entry` ("NAME=value") in its environment: a process in a
// sandbox's own process namespace, whose ids and group are not the ones seen here, is
// found by a value its test gave it. Reads /proc.
bool processWithEnvironmentLives(const QByteArray& entry);
