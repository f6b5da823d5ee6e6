#pragma once

#include <QString>

// Where the phone link keeps the files that its helper processes read (the bridge's frame
// cache, the tunnel's configuration): a folder that only this user can enter,
// $XDG_RUNTIME_DIR/DUZIVE when the session has a runtime folder, else the
// application-support folder. Never the shared temporary folder, where another user
// could read the frames or the relay token, or plant a file of their own.
namespace CompanionRuntimeFolder {

// The folder; nothing is created.
QString path();
// Creates the folder (owner-only when it is the runtime one). False when it cannot.
bool ensure(const QString& folder);

} // namespace CompanionRuntimeFolder
