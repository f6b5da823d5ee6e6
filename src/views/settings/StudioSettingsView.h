#pragma once

#include <QString>
#include <QWidget>

class ModelRegistry;
class QListWidget;

// The settings window. So far it shows the model profiles the user keeps, the active
// one marked and chosen by a double click; the other sections join it here.
class StudioSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit StudioSettingsView(ModelRegistry& registry, QWidget* parent = nullptr);

    QListWidget* profileList() const { return m_profiles; }
    // The section a caller asked for ("rules", "tools"); the window keeps it until its
    // sections are there to select.
    void showSection(const QString& section) { m_section = section; }
    QString section() const { return m_section; }

private:
    void refresh();

    ModelRegistry& m_registry;
    QListWidget* m_profiles = nullptr;
    QString m_section;
};
