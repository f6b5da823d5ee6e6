/*
 * Lays out the provider, workbench and analytics cards above one row for each registered profile,
 * followed by the add and test buttons. Rows are not updated in place: a change of the profiles or
 * of the active one makes the registry signal, and rebuildRows() replaces them all. Editing is
 * left to the callback given to the constructor, while Use goes directly to the registry. The
 * test's line is read from the shared SettingsConnectionTest whenever that reports a change.
 */
#include "views/settings/ModelsSettingsPage.h"

#include "services/routing/ModelRegistry.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/settings/FrontierProviderCard.h"
#include "views/settings/ModelEditorSheet.h"
#include "views/settings/ModelWorkbenchCard.h"
#include "views/settings/SettingsConnectionTest.h"
#include "views/settings/SettingsText.h"
#include "views/settings/TintedPanel.h"
#include "views/settings/UsageAnalyticsCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qreal kRowOpacity = 0.05;
constexpr qreal kRowRadius = 8;
constexpr int kRowInset = 8;

} // namespace

ModelsSettingsPage::ModelsSettingsPage(ModelRegistry& registry, ModelsPageState& state,
                                       SettingsConnectionTest& connectionTest,
                                       std::function<void(const ModelProfile&)> editProfile, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_connectionTest(connectionTest)
    , m_editProfile(std::move(editProfile))
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);
    m_frontier = new FrontierProviderCard(state, this);
    column->addWidget(m_frontier);
    m_workbench = new ModelWorkbenchCard(state, registry, this);
    column->addWidget(m_workbench);
    m_analytics = new UsageAnalyticsCard(state, this);
    column->addWidget(m_analytics);

    // The rows have a layout of their own, so rebuilding them leaves the cards above and the
    // buttons below in place.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(12);
    column->addLayout(m_rows);

    auto* actions = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add Model Server…"), this);
    m_add->setObjectName(QStringLiteral("AddModelServerButton"));
    // The template is made anew on each click, so every added server gets its own id.
    connect(m_add, &QPushButton::clicked, this, [this] { m_editProfile(newServerTemplate()); });
    actions->addWidget(m_add);
    m_testConnection = new QPushButton(QStringLiteral("Test Connection"), this);
    m_testConnection->setObjectName(QStringLiteral("TestConnectionButton"));
    // Each press runs on its own; the one that ends last decides the line.
    connect(m_testConnection, &QPushButton::clicked, this,
            [this] { (void)m_connectionTest.runModelTest(m_registry); });
    actions->addWidget(m_testConnection);
    actions->addStretch(1);
    column->addLayout(actions);

    m_connectionLine = SettingsText::monospacedCaption(QString(), this);
    m_connectionLine->setObjectName(QStringLiteral("ConnectionTestLine"));
    column->addWidget(m_connectionLine);

    connect(&m_registry, &ModelRegistry::profilesChanged, this, &ModelsSettingsPage::rebuildRows);
    // The ACTIVE mark is built into a row, so a change of the active profile needs new rows as
    // well.
    connect(&m_registry, &ModelRegistry::activeProfileIDChanged, this, &ModelsSettingsPage::rebuildRows);
    connect(&m_connectionTest, &SettingsConnectionTest::textChanged, this, &ModelsSettingsPage::showConnectionLine);
    // The signals report only later changes, so the rows and the line are filled once here.
    rebuildRows();
    showConnectionLine();
}

ModelProfile ModelsSettingsPage::newServerTemplate()
{
    ModelProfile profile;
    // The id is what a row compares with the active one and what its Use button passes on, so each
    // profile needs a different one.
    profile.id = QUuid::createUuid();
    profile.name = QStringLiteral("New Server");
    profile.provider = AIProviderKind::openAICompatible;
    profile.baseURL = QStringLiteral("http://model-server.example:8080/v1");
    // The editor recognises this text and replaces it with the first model that a fetch finds.
    profile.modelID = ModelEditorSheet::placeholderModelID();
    profile.fallbackProvider = AIProviderKind::openAICompatible;
    profile.smartRoute = false;
    return profile;
}

// Builds one row as a child of the page but does not place it; rebuildRows() adds it to the layout
// and keeps track of it. The active row gets the mark in addition to both buttons.
QWidget* ModelsSettingsPage::profileRow(const ModelProfile& profile, bool active)
{
    auto* row = new TintedPanel(kRowOpacity, kRowRadius, this);
    row->setObjectName(QStringLiteral("ModelProfileRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kRowInset, kRowInset, kRowInset, kRowInset);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    QLabel* name = SettingsText::headline(profile.name, row);
    name->setObjectName(QStringLiteral("ProfileName"));
    lines->addWidget(name);
    QLabel* detail = SettingsText::caption(profile.modelID + QStringLiteral(" · ") + profile.baseURL, row);
    detail->setObjectName(QStringLiteral("ProfileDetail"));
    lines->addWidget(detail);
    layout->addLayout(lines, 1);

    if (active) {
        auto* mark = new QLabel(QStringLiteral("ACTIVE"), row);
        mark->setObjectName(QStringLiteral("ActiveMark"));
        mark->setFont(StudioFonts::caption(QFont::Bold));
        StudioStyle::setForeground(mark, StudioTheme::systemGreen());
        layout->addWidget(mark, 0, Qt::AlignVCenter);
    }
    auto* edit = new QPushButton(QStringLiteral("Edit"), row);
    edit->setObjectName(QStringLiteral("EditProfileButton"));
    // The lambda holds a copy of the profile as it was when the row was built. It stays current
    // because profilesChanged replaces the row, and its copy with it.
    connect(edit, &QPushButton::clicked, this, [this, profile] { m_editProfile(profile); });
    layout->addWidget(edit, 0, Qt::AlignVCenter);
    auto* use = new QPushButton(QStringLiteral("Use"), row);
    use->setObjectName(QStringLiteral("UseProfileButton"));
    // Copied because the click comes long after the reference passed to this method has ended.
    const QUuid id = profile.id;
    connect(use, &QPushButton::clicked, this, [this, id] { m_registry.setActive(id); });
    layout->addWidget(use, 0, Qt::AlignVCenter);
    return row;
}

void ModelsSettingsPage::rebuildRows()
{
    // A row's own button may be what changed the registry: its row goes once the click
    // has returned.
    for (QWidget* row : std::as_const(m_rowWidgets)) {
        // removeWidget() only takes the row out of the layout. It is still a child of the page, so
        // it is hidden too, or it would stay on screen until the deferred deletion.
        m_rows->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    // Cleared so that the next rebuild does not touch rows already waiting for deletion.
    m_rowWidgets.clear();
    // Read once for the whole loop. If no profile has this id, no row is marked.
    const QUuid active = m_registry.activeProfileID();
    for (const ModelProfile& profile : m_registry.profiles()) {
        QWidget* row = profileRow(profile, profile.id == active);
        m_rows->addWidget(row);
        m_rowWidgets.append(row);
    }
}

// Also called by the constructor, so a page opened after a test shows the text that the shared
// test still holds. An empty text hides the line.
void ModelsSettingsPage::showConnectionLine()
{
    m_connectionLine->setText(m_connectionTest.text());
    m_connectionLine->setVisible(!m_connectionTest.text().isEmpty());
}
