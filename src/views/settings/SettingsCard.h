#pragma once

#include "views/settings/TintedPanel.h"

class QVBoxLayout;

// A card of the settings pages: a leading-aligned column, inset by 10, on the primary
// colour at 4 % in a rounded rectangle of radius 10.
class SettingsCard : public TintedPanel {
    Q_OBJECT
public:
    SettingsCard(int spacing, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column = nullptr;
};
