#pragma once

#include "views/settings/DuziveSettingsOpener.h"

#include <QStringList>

// Keeps, for each time the views ask for the settings window, the section pending at
// that moment (empty when none is).
class RecordingSettingsWindowHost final : public DuziveSettingsOpener::SettingsWindowHost {
public:
    QStringList opened;

    void showSettingsWindow() override { opened.append(DuziveSettingsOpener::pendingSection.value()); }
};
