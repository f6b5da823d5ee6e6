/*
 * Builds a column of controls once, in the constructor, and ties each to StudioPreferences. The
 * theme picker and the two font steppers come from PreferenceBindings, which is handed a getter, a
 * setter and a change signal for each. The density slider is wired by hand, because a fraction has
 * to be scaled to whole slider steps and back.
 */
#include "views/settings/AppearanceSettingsPage.h"

#include "services/foundation/StudioPreferences.h"
#include "views/settings/PreferenceBindings.h"
#include "views/settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

AppearanceSettingsPage::AppearanceSettingsPage(StudioPreferences& prefs, QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);

    const QList<std::pair<QString, StudioThemeMode>> themes{{QStringLiteral("System"), StudioThemeMode::system},
                                                            {QStringLiteral("Light"), StudioThemeMode::light},
                                                            {QStringLiteral("Dark"), StudioThemeMode::dark}};
    QComboBox* theme = PreferenceBindings::choice<StudioThemeMode>(
        themes, prefs, [&prefs] { return prefs.themeMode(); },
        [&prefs](StudioThemeMode mode) { prefs.setThemeMode(mode); }, &StudioPreferences::themeModeChanged, this);
    theme->setObjectName(QStringLiteral("ThemePicker"));
    column->addLayout(SettingsText::labelledRow(QStringLiteral("Theme"), theme, this));

    column->addLayout(SettingsText::labelledRow(QStringLiteral("UI Font Size"),
                                  PreferenceBindings::stepper(10, 20, prefs, &StudioPreferences::uiFontSize,
                                                              &StudioPreferences::setUiFontSize,
                                                              &StudioPreferences::uiFontSizeChanged, this),
                                  this));
    column->addLayout(SettingsText::labelledRow(QStringLiteral("Code Font Size"),
                                  PreferenceBindings::stepper(10, 20, prefs, &StudioPreferences::codeFontSize,
                                                              &StudioPreferences::setCodeFontSize,
                                                              &StudioPreferences::codeFontSizeChanged, this),
                                  this));

    auto* density = new QVBoxLayout;
    density->addWidget(SettingsText::body(QStringLiteral("Tool Call Density"), this));
    m_density = new QSlider(Qt::Horizontal, this);
    m_density->setObjectName(QStringLiteral("ToolCallDensitySlider"));
    // Set before the first showDensity(): a slider starts with a maximum of 99, and a larger value
    // would be cut down to that.
    m_density->setRange(0, kDensitySteps);
    // Stored density to slider position, used for the first display and again on each
    // toolCallDensityChanged. A density of 0.42 becomes position 420, and the handler below turns
    // 420 back into 0.42.
    const auto showDensity = [this, &prefs] {
        // Without the blocker, showing a value would also store it, rounded to a thousandth:
        // 0.33333 is shown as 333 and would be written back as 0.333.
        const QSignalBlocker blocker(m_density);
        // Rounded rather than truncated, so a product that lands just under a whole step, such as
        // 289.9999, gives 290 and not 289.
        m_density->setValue(int(std::lround(prefs.toolCallDensity() * kDensitySteps)));
    };
    showDensity();
    // The cast matters: dividing the two ints would give 0 at every position below 1000.
    connect(m_density, &QSlider::valueChanged, &prefs,
            [&prefs](int value) { prefs.setToolCallDensity(double(value) / kDensitySteps); });
    connect(&prefs, &StudioPreferences::toolCallDensityChanged, m_density, showDensity);
    density->addWidget(m_density);
    auto* ends = new QHBoxLayout;
    ends->addWidget(SettingsText::caption(QStringLiteral("Compact"), this));
    ends->addStretch(1);
    ends->addWidget(SettingsText::caption(QStringLiteral("Detailed"), this));
    density->addLayout(ends);
    column->addLayout(density);
}
