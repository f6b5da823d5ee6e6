/*
 * Takes a request for a settings section to the window through two routes: a stored setting and a
 * notification.
 */
#include "views/settings/DuziveSettingsOpener.h"

#include "platform/NotificationHub.h"
#include "platform/ServiceRegistry.h"
#include "services/foundation/StudioLog.h"

#include <QVariantMap>

namespace DuziveSettingsOpener {

// The section is stored before the window is shown, so a window coming on screen finds it. The
// post comes last, for one already open; both happen even without a host.
void open(SettingsSection section)
{
    const QString raw = SettingsSections::toRaw(section);
    pendingSection.set(raw);
    showWindow();
    NotificationHub::shared().post(QString::fromLatin1(duziveOpenSettings), {{QStringLiteral("section"), raw}});
}

void showWindow()
{
    // Held for the call: the host may be replaced while it runs.
    const std::shared_ptr<SettingsWindowHost> host = ServiceRegistry::get<SettingsWindowHost>();
    if (!host) {
        StudioLog::warn(QStringLiteral("Settings requested before the settings window is available"));
        return;
    }
    host->showSettingsWindow();
}

} // namespace DuziveSettingsOpener
