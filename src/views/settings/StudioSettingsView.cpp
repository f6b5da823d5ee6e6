#include "views/settings/StudioSettingsView.h"

#include "services/routing/ModelRegistry.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

const int kSettingsProfileIdRole = Qt::UserRole + 1;

} // namespace

StudioSettingsView::StudioSettingsView(ModelRegistry& registry, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_registry(registry)
{
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("StudioSettingsView"));
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Models"), this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    m_profiles = new QListWidget(this);
    layout->addWidget(m_profiles, 1);

    connect(m_profiles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_registry.setActiveProfileID(item->data(kSettingsProfileIdRole).toUuid());
    });
    connect(&m_registry, &ModelRegistry::profilesChanged, this, &StudioSettingsView::refresh);
    connect(&m_registry, &ModelRegistry::activeProfileIDChanged, this, &StudioSettingsView::refresh);
    refresh();
}

void StudioSettingsView::refresh()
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
