#pragma once

#include "services/jobs/MissionManifest.h"

#include <QString>
#include <optional>

// A mission manifest in the form the chat sync and the workspace copy carry it, which the
// phone and the server read: the manifest's keys as compact JSON text, its two dates as
// numbers of seconds since 1 January 2001 (unlike the mission file, which holds ISO-8601
// texts), every free text masked by SecretRedactor. Any thread.
namespace MissionSyncText {

QString encode(const MissionManifest& manifest);

// Text in that form; nothing when it is no JSON object, a date is not a number (an
// ISO-8601 text included) or the manifest does not read.
std::optional<MissionManifest> decode(const QString& text);

} // namespace MissionSyncText
