#pragma once

#include <QWidget>

class ModelRegistry;
class QListWidget;

// The Models page: the model profiles the user keeps, the active one marked and chosen
// by a double click.
class ModelsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ModelsSettingsPage(ModelRegistry& registry, QWidget* parent = nullptr);

    QListWidget* profileList() const { return m_profiles; }

private:
    void refresh();

    ModelRegistry& m_registry;
    QListWidget* m_profiles = nullptr;
};
