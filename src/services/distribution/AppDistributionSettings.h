#pragma once

#include "platform/Setting.h"

namespace AppDistributionSettings {

// The Apple Developer Team ID the user entered; it stays on this machine. No built-in
// team: without one (and without DEVELOPMENT_TEAM) the dialog starts empty.
inline const Setting<QString> developmentTeam{"duzive.developmentTeam", QString()};

// The scheme an iOS archive falls back to when the project names none.
inline const Setting<QString> iosFallbackScheme{"duzive.distribution.iosFallbackScheme", QStringLiteral("DuziveMobile")};

} // namespace AppDistributionSettings
