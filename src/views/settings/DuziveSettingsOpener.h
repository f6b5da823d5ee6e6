#pragma once

#include "platform/Setting.h"
#include "views/settings/SettingsSection.h"

#include <QString>

// Opens the settings window from anywhere in the views (the composer's add menu, the
// model picker, the menu). The application owns the window and registers its
// SettingsWindowHost in the ServiceRegistry; until it does, a request is only logged.
// Main thread only.
namespace DuziveSettingsOpener {

// The section the window shows when it next comes on screen; removed once applied.
inline const Setting<QString> pendingSection{"duzive.pendingSettingsSection", QString()};
// Posted on NotificationHub with {"section": raw value}; an open window moves there.
inline constexpr const char* duziveOpenSettings = "duzive.openSettings";

class SettingsWindowHost {
public:
    virtual ~SettingsWindowHost() = default;
    // Shows the settings window, or brings it to the front when it is open.
    virtual void showSettingsWindow() = 0;
};

// Stores the section as pending, shows the window and posts duziveOpenSettings.
void open(SettingsSection section);
// Shows the window as it stands (no section chosen).
void showWindow();

} // namespace DuziveSettingsOpener
