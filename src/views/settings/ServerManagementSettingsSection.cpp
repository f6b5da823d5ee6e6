/*
 * Shows the store's servers as rows and turns clicks into store calls, without changing the rows
 * itself. The store's signals then queue rebuild(), which throws the rows away and makes them
 * again from the store's current state. Adding goes through one dialog at a time: showAddDialog()
 * fills it from the saved drafts, and closeAddDialog() is the single way out for Add, Cancel and a
 * dismissed window.
 */
#include "views/settings/ServerManagementSettingsSection.h"

#include "services/account/DuziveServerStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/settings/SettingsText.h"
#include "views/settings/TintedPanel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kServerIconSize = 16;

QLabel* serverIconLabel(const QString& name, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(StudioIcons::pixmap(name, color, kServerIconSize));
    return label;
}

} // namespace

ServerManagementSettingsSection::ServerManagementSettingsSection(DuziveServerStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    QVBoxLayout* column = SettingsText::pageColumn(this, 12);
    column->addWidget(SettingsText::headline(QStringLiteral("Servers"), this));

    auto* active = new QHBoxLayout;
    m_activeIcon = new QLabel(this);
    active->addWidget(m_activeIcon, 0, Qt::AlignVCenter);
    m_activeLine = new QLabel(this);
    m_activeLine->setObjectName(QStringLiteral("ActiveServerLine"));
    m_activeLine->setFont(StudioFonts::subheadline(QFont::Bold));
    m_activeLine->setWordWrap(true);
    active->addWidget(m_activeLine, 1, Qt::AlignVCenter);
    column->addLayout(active);
    column->addWidget(SettingsText::caption(QStringLiteral("Last selection is saved — app starts on this server."), this));

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(12);
    column->addLayout(m_rows);

    auto* add = new QPushButton(QStringLiteral("Add Server…"), this);
    connect(add, &QPushButton::clicked, this, &ServerManagementSettingsSection::showAddDialog);
    column->addWidget(add, 0, Qt::AlignLeft);

    // Queued: a row's own button may be what changed the store, and its row is rebuilt.
    connect(&m_store, &DuziveServerStore::serversChanged, this, &ServerManagementSettingsSection::rebuild,
            Qt::QueuedConnection);
    // One action can change both the list and the active id and so queue two rebuilds; each starts
    // from the store's state at that moment, so the second simply repeats the work.
    connect(&m_store, &DuziveServerStore::activeServerIdChanged, this, &ServerManagementSettingsSection::rebuild,
            Qt::QueuedConnection);
    // The first fill is a direct call, as there are no rows yet whose buttons could be in use.
    rebuild();
}

void ServerManagementSettingsSection::rebuild()
{
    const QString activeId = m_store.activeServerId();
    // Only the LAN profile gets the wifi icon; the cloud profile and servers the user added share
    // the cloud. The name is kept because it can't be read back from a pixmap.
    m_activeIconName = activeId == DuziveServerProfile::lanId ? QStringLiteral("wifi") : QStringLiteral("cloud.fill");
    m_activeIcon->setPixmap(StudioIcons::pixmap(m_activeIconName, StudioTheme::systemBlue(), kServerIconSize));
    m_activeLine->setText(QStringLiteral("Active: ") + m_store.activeServer().name);

    // takeAt() returns null once the layout is empty, which ends the loop. It only detaches the
    // item: the row widget is still a child of this section and would stay on screen, so widget
    // and item are deleted separately.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DuziveServerProfile& profile : m_store.servers())
        m_rows->addWidget(profileRow(profile.id, profile.name, profile.baseURL, profile.id == activeId));
}

QWidget* ServerManagementSettingsSection::profileRow(const QString& id, const QString& name, const QString& baseURL,
                                                      bool active)
{
    auto* row = new TintedPanel(0.04, 8, this);
    // The id in the object name tells the rows apart, so a single one can be looked up among the
    // section's children.
    row->setObjectName(QStringLiteral("ServerRow:") + id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* title = new QLabel(name, row);
    title->setFont(StudioFonts::subheadline(QFont::Bold));
    title->setWordWrap(true);
    labels->addWidget(title);
    QLabel* base = SettingsText::caption(baseURL, row);
    base->setFont(StudioFonts::caption2());
    labels->addWidget(base);
    layout->addLayout(labels, 1);
    if (active) {
        layout->addWidget(serverIconLabel(QStringLiteral("checkmark.circle.fill"), StudioTheme::systemGreen(), row));
    } else {
        auto* use = new QPushButton(QStringLiteral("Use"), row);
        // The id is captured by copy, since the reference passed in is not valid for as long as
        // the button. The click touches only the store; the checkmark moves when the queued
        // rebuild runs.
        connect(use, &QPushButton::clicked, this, [this, id] { m_store.switchServer(id); });
        layout->addWidget(use);
    }
    // The two built-in profiles get no delete button. This is decided by id and not by the active
    // flag, so a server the user added can be deleted while it is active.
    if (id != DuziveServerProfile::cloudId && id != DuziveServerProfile::lanId) {
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("RemoveServer"));
        remove->setAutoRaise(true);
        remove->setIcon(StudioIcons::icon(QStringLiteral("trash"), StudioTheme::systemRed(), kServerIconSize));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAccessibleName(QStringLiteral("Delete ") + name);
        connect(remove, &QToolButton::clicked, this, [this, id] { m_store.removeServer(id); });
        layout->addWidget(remove);
    }
    return row;
}

QDialog* ServerManagementSettingsSection::addDialog() const
{
    // Null before the first dialog and again as soon as closing begins, even though the dialog
    // object itself lives slightly longer.
    return m_addDialog;
}

void ServerManagementSettingsSection::showAddDialog()
{
    // A second request while the dialog is up is ignored; it would otherwise replace the field
    // pointers that closeAddDialog() reads.
    if (m_addDialog)
        return;
    auto* dialog = new QDialog(this);
    m_addDialog = dialog;
    dialog->setWindowTitle(QStringLiteral("Add Server"));
    dialog->setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(SettingsText::headline(QStringLiteral("Add Server"), dialog));
    // Starts from the draft: type "Lab", cancel, and the next dialog opens with "Lab" in the
    // field.
    m_nameField = new QLineEdit(m_newName, dialog);
    m_nameField->setObjectName(QStringLiteral("ServerNameField"));
    m_nameField->setPlaceholderText(QStringLiteral("Name"));
    column->addWidget(m_nameField);
    m_baseField = new QLineEdit(m_newBase, dialog);
    m_baseField->setObjectName(QStringLiteral("ServerBaseField"));
    m_baseField->setPlaceholderText(QStringLiteral("https://"));
    column->addWidget(m_baseField);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto* add = new QPushButton(QStringLiteral("Add"), dialog);
    add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { closeAddDialog(false); });
    connect(add, &QPushButton::clicked, this, [this] { closeAddDialog(true); });
    // Covers Escape and the window's close button, which reject the dialog without going through
    // Cancel.
    connect(dialog, &QDialog::rejected, this, [this] { closeAddDialog(false); });
    // open() returns at once, so the outcome arrives only through the connections above, which
    // must therefore be made first.
    dialog->open();
}

void ServerManagementSettingsSection::closeAddDialog(bool add)
{
    if (!m_addDialog)
        return;
    // The fields belong to the dialog, so their text is copied out before it is given up, for
    // Cancel as well as for Add.
    m_newName = m_nameField->text();
    m_newBase = m_baseField->text();
    QDialog* dialog = m_addDialog;
    // Cleared before the dialog is hidden, so a nested call returns at the check above and the
    // server can't be added twice. Disconnecting also keeps a late rejected signal from reaching
    // this section.
    m_addDialog = nullptr;
    dialog->disconnect(this);
    dialog->hide();
    // Deletion waits for the event loop because this usually runs inside a click of one of the
    // dialog's own buttons.
    dialog->deleteLater();
    if (!add)
        return;
    m_store.addServer(m_newName, m_newBase);
    // Only an added server empties the drafts, after the store call that uses them, so the next
    // dialog starts blank.
    m_newName.clear();
    m_newBase.clear();
}
