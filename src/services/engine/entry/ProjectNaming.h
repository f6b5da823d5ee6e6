#pragma once

#include <QString>

// Naming a new project from the chat.
namespace ProjectNaming {

// The answer of the create operations when the user was asked for a name.
inline const QString kPendingNameMarker = QStringLiteral("pending_name");

} // namespace ProjectNaming
