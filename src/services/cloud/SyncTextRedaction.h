#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

// Masks the secrets in what the chat sync and the workspace copy send: the user may have
// pasted a key into a message, a job prompt or a mission, and the server keeps it. The
// texts are masked inside the JSON values, before anything is encoded, so the JSON stays
// valid; the local files are not touched. Any thread; linear in the size of the value.
namespace SyncTextRedaction {

// `value` with every text in it, at any depth, passed through SecretRedactor::redact,
// except the texts under `keptKeys` (identifiers, enumerations, roles), which peers match
// exactly. Keys, numbers and flags stay.
QJsonValue redacted(const QJsonValue& value, const QSet<QString>& keptKeys = {});
QJsonObject redacted(const QJsonObject& object, const QSet<QString>& keptKeys = {});

} // namespace SyncTextRedaction
