#pragma once

#include <QString>
#include <functional>

// Opens the settings window at a section from anywhere in the views (the composer's add
// menu, for one). The application owns the window and installs the handler at start-up;
// until it does, a request is only logged. Main thread only.
namespace DuziveSettingsOpener {

// `section` is the section's raw value ("rules", "tools"); empty opens the window as
// it stands.
using Handler = std::function<void(const QString& section)>;

void setHandler(Handler handler);
void open(const QString& section);

} // namespace DuziveSettingsOpener
