#pragma once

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

private:
    void refresh();

    ModelRegistry& m_registry;
    QListWidget* m_profiles = nullptr;
};
