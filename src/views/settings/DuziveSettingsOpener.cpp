#include "views/settings/DuziveSettingsOpener.h"

#include "platform/ServiceRegistry.h"
#include "services/foundation/StudioLog.h"

void DuziveSettingsOpener::open(const QString& section)
{
    // Held for the call: the host may be replaced while it runs.
    const std::shared_ptr<SettingsWindowHost> host = ServiceRegistry::get<SettingsWindowHost>();
    if (!host) {
        StudioLog::warn(QStringLiteral("Settings requested (%1) before the settings window is available")
                            .arg(section.isEmpty() ? QStringLiteral("no section") : section));
        return;
    }
    host->openSettings(section);
}
