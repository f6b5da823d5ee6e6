#pragma once

#include <QString>
#include <memory>

// Opens the settings window at a section from anywhere in the views (the composer's add
// menu, for one). The application owns the window and registers its SettingsWindowHost
// in the ServiceRegistry; until it does, a request is only logged. Main thread only.
namespace DuziveSettingsOpener {

class SettingsWindowHost {
public:
    virtual ~SettingsWindowHost() = default;
    // `section` is the section's raw value ("rules", "tools"); empty opens the window as
    // it stands.
    virtual void openSettings(const QString& section) = 0;
};

void open(const QString& section);

} // namespace DuziveSettingsOpener
