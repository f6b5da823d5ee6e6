#include "views/settings/DuziveSettingsOpener.h"

#include "services/foundation/StudioLog.h"

namespace {

DuziveSettingsOpener::Handler& settingsOpenerHandler()
{
    static DuziveSettingsOpener::Handler handler;
    return handler;
}

} // namespace

void DuziveSettingsOpener::setHandler(Handler handler)
{
    settingsOpenerHandler() = std::move(handler);
}

void DuziveSettingsOpener::open(const QString& section)
{
    // A copy: the handler may replace itself while it runs.
    const Handler handler = settingsOpenerHandler();
    if (!handler) {
        StudioLog::warn(QStringLiteral("Settings requested (%1) before the settings window is available")
                            .arg(section.isEmpty() ? QStringLiteral("no section") : section));
        return;
    }
    handler(section);
}
