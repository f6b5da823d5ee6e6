#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The device envelope of cloud requests: which machine, and which account, a request
// comes from.
namespace StudioDeviceAuth {

// Where a body is going: the API base, and the bases the user chose
// (DuziveServerStore::userChosenBases(), read on the main thread).
struct Destination {
    QString base;
    QStringList userChosenBases;
};

// A new body: "machine_id", "user_token" when someone is signed in (never an empty
// one) and the destination may carry it (StudioAccountStore::mayCarryPassword), then
// every member of `extra`, which wins on a clash, except that a destination that may not
// carry the token never gets one. The token comes from the secret store: on a worker
// thread the call may wait for the keyring; on the main thread it answers from what is
// loaded (the account store loads it at start).
QJsonObject desktopBody(const QJsonObject& extra, const Destination& destination);

} // namespace StudioDeviceAuth
