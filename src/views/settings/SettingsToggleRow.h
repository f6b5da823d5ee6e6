#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// The settings window's toggle row: the title over a caption-sized subtitle in the
// secondary colour, the switch at the trailing end.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingsToggleRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const;
    bool isChecked() const;
    // Shows `on` without emitting toggled (the value came from the store).
    void setChecked(bool on);
    QCheckBox* toggle() const { return m_toggle; }

Q_SIGNALS:
    // The user switched it.
    void toggled(bool on);

private:
    QLabel* m_title = nullptr;
    QCheckBox* m_toggle = nullptr;
};
