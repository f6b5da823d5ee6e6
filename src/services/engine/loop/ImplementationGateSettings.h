#pragma once

#include "platform/Setting.h"

#include <QString>
#include <QStringList>

// The words the implementation checklist and the companion prompt leave to the
// installation: which brand names count as asking for an antivirus or for a browser's
// settings, the style the security dashboard is asked to follow, and the cloud's
// WebSocket address the phone companion connects to. Their defaults name no product;
// an installation that wants brand words sets them here.
namespace ImplementationGateSettings {

// Lower-case names whose mention asks for a security app (beside the built-in phrases).
inline const Setting<QStringList> antivirusBrandKeywords{"duzive.gate.antivirusBrandKeywords", QStringList()};
// The dashboard style named in the security line: "… a dashboard in the style of <this> — …".
inline const Setting<QString> securityDashboardStyle{"duzive.gate.securityDashboardStyle",
                                                     QStringLiteral("a mainstream consumer antivirus suite")};
// Lower-case browser names; "<name> settings" asks for a settings screen like "browser settings" does.
inline const Setting<QStringList> browserBrandKeywords{"duzive.gate.browserBrandKeywords", QStringList()};
// The secure WebSocket address (scheme and host only) of the companion's live sync.
inline const Setting<QString> companionSyncSocketAddress{"duzive.companion.syncSocketAddress",
                                                         QStringLiteral("wss://sync.duzive.invalid")};

} // namespace ImplementationGateSettings
