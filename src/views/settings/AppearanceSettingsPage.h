#pragma once

#include <QWidget>

class QSlider;
class StudioPreferences;

// The Appearance page: the theme, the two font sizes and the tool-call density.
class AppearanceSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSettingsPage(StudioPreferences& prefs, QWidget* parent = nullptr);

    // The slider works in thousandths of the density.
    static constexpr int kDensitySteps = 1000;
    QSlider* densitySlider() const { return m_density; }

private:
    QSlider* m_density = nullptr;
};
