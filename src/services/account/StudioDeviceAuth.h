#pragma once

#include <QJsonObject>

// The device envelope of cloud requests: which machine, and which account, a request
// comes from.
namespace StudioDeviceAuth {

// A new body: "machine_id", "user_token" when someone is signed in (never an empty
// one), then every member of `extra`, which wins on a clash. The token comes from the
// secret store: on a worker thread the call may wait for the keyring; on the main thread
// it answers from what is loaded (the account store loads it at start).
QJsonObject desktopBody(const QJsonObject& extra = {});

} // namespace StudioDeviceAuth
