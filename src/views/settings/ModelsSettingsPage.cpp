#include "views/settings/ModelsSettingsPage.h"

#include "services/routing/ModelRegistry.h"
#include "views/settings/SettingsText.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {

const int kSettingsProfileIdRole = Qt::UserRole + 1;

} // namespace

ModelsSettingsPage::ModelsSettingsPage(ModelRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);
    m_profiles = new QListWidget(this);
    m_profiles->setMinimumHeight(240);
    column->addWidget(m_profiles);

    connect(m_profiles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_registry.setActiveProfileID(item->data(kSettingsProfileIdRole).toUuid());
    });
    connect(&m_registry, &ModelRegistry::profilesChanged, this, &ModelsSettingsPage::refresh);
    connect(&m_registry, &ModelRegistry::activeProfileIDChanged, this, &ModelsSettingsPage::refresh);
    refresh();
}

void ModelsSettingsPage::refresh()
{
    m_profiles->clear();
    const QUuid active = m_registry.activeProfileID();
    for (const ModelProfile& profile : m_registry.profiles()) {
        auto* item = new QListWidgetItem(profile.id == active ? QStringLiteral("● ") + profile.name
                                                              : QStringLiteral("   ") + profile.name,
                                         m_profiles);
        item->setData(kSettingsProfileIdRole, profile.id);
    }
}
