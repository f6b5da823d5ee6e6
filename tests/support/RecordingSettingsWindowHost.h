#pragma once

#include "views/settings/DuziveSettingsOpener.h"

#include <QStringList>

// Keeps the sections the views ask the settings window to open.
class RecordingSettingsWindowHost final : public DuziveSettingsOpener::SettingsWindowHost {
public:
    QStringList opened;

    void openSettings(const QString& section) override { opened.append(section); }
};
