#pragma once

#include <QString>

// Naming a new project from the chat.
namespace ProjectNaming {

// The answer of the create operations when the user was asked for a name.
inline const QString kPendingNameMarker = QStringLiteral("pending_name");
// The answer of the create operations while the new project is written on the pool; the
// flow's finished handler receives the real answer when it is done.
inline const QString kScaffoldingMarker = QStringLiteral("scaffolding");

} // namespace ProjectNaming
