/*
 * Builds the vault panel and keeps its rows, status line and header in step with the listing last
 * read. The constructor reads nothing; coming on screen, the Refresh button and a change
 * notification lead to reload(), while the Delete key and the context menu lead to
 * deleteEntries(). Both coroutines fetch a listing through runBlocking and hand it to
 * applyListing, which stores it and redraws. Rows are never patched: a new listing, filter or
 * reveal changes the members first, and refreshList then rebuilds the list from them. A row's
 * position in the list is its position in filteredEntries(), and deletion relies on that.
 */
#include "views/workspace/VaultPanelView.h"

#include "platform/NotificationHub.h"
#include "platform/OwnerAuthenticator.h"
#include "platform/RunBlocking.h"
#include "services/workspace/ProjectVault.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/workspace/VaultRowView.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

void vaultFill(QWidget* widget, const QColor& color)
{
    // A plain widget paints its background with Window, an item view's viewport with Base; setting
    // both lets one helper serve the panel, the divider and the list.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
}

QLabel* vaultSymbol(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(StudioIcons::pixmap(name, color, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

VaultPanelView::VaultPanelView(QString projectRoot, QWidget* parent)
    : QWidget(parent)
    , m_projectRoot(std::move(projectRoot))
{
    vaultFill(this, StudioTheme::editor());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    vaultFill(divider, StudioTheme::border());
    column->addWidget(divider);

    m_body = new QStackedWidget(this);
    m_list = new QListWidget(m_body);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows take the list's width; what does not fit is cut inside the row.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the list is resized, so that the row widgets follow its new
    // width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    vaultFill(m_list, StudioTheme::editor());
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click below the last row opens no menu. On a row, Delete acts on the whole selection,
        // not just on the row under the pointer.
        if (!m_list->itemAt(at))
            return;
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("Delete")), &QAction::triggered, this, [this] { deleteSelected(); });
        // The requested point is in the viewport's coordinates, so it is mapped from the viewport
        // and not from the list.
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    m_empty = makeEmptyState();
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setFont(StudioFonts::caption());
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setContentsMargins(12, 12, 12, 12);
    StudioStyle::setForeground(m_statusLabel, StudioTheme::muted());
    column->addWidget(m_statusLabel);

    // A credential the chat saves while the panel is on screen shows at once; a hidden
    // panel reads the vault when it comes on screen.
    connect(&NotificationHub::shared(), &NotificationHub::posted, this,
            [this](const QString& notification, const QVariantMap& userInfo) {
                // Both paths are cleaned before comparing, so “/work/app/” and “/work/app” count
                // as the same project; symbolic links are not resolved.
                if (notification == QLatin1String(ProjectVault::changedNotification) && isVisible()
                    && QDir::cleanPath(userInfo.value(QStringLiteral("projectRoot")).toString())
                        == QDir::cleanPath(m_projectRoot))
                    reload();
            });

    // With no listing yet, these show the empty state and hide the status line until the first
    // read arrives. They use the stack, both its pages and the status label, so they come after
    // all of them are made.
    refreshList();
    refreshStatus();
}

QWidget* VaultPanelView::makeHeader()
{
    m_header = new QWidget(this);
    vaultFill(m_header, StudioTheme::panel());
    m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight, m_header);
    m_headerRow->setContentsMargins(16, 10, 16, 10);
    m_headerRow->setSpacing(12);

    m_headerTitle = new QWidget(m_header);
    auto* title = new QHBoxLayout(m_headerTitle);
    title->setContentsMargins(0, 0, 0, 0);
    title->setSpacing(12);
    title->addWidget(vaultSymbol(QStringLiteral("lock.shield"), StudioTheme::primaryText(), 16, m_headerTitle));
    auto* name = new QLabel(QStringLiteral("Project Vault"), m_headerTitle);
    name->setFont(StudioFonts::body(QFont::DemiBold));
    StudioStyle::setForeground(name, StudioTheme::primaryText());
    title->addWidget(name);
    auto* folder = new QLabel(QFileInfo(QDir::cleanPath(m_projectRoot)).fileName(), m_headerTitle);
    folder->setTextFormat(Qt::PlainText);
    // The folder's name counts in the one-row width: the controls go under the title
    // before the name is cut; only a column narrower than the title alone cuts it.
    folder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    folder->setMinimumWidth(1);
    StudioStyle::setForeground(folder, StudioTheme::muted());
    title->addWidget(folder, 1);
    // The minimum of 1 here and on the controls replaces the minimum their contents ask for.
    // Otherwise the header could not become narrower than its one-row layout, and fitHeader would
    // not get to move the controls.
    m_headerTitle->setMinimumWidth(1);
    m_headerRow->addWidget(m_headerTitle, 1);

    m_headerControls = new QWidget(m_header);
    auto* controls = new QHBoxLayout(m_headerControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(12);
    controls->addStretch(1);
    m_picker = new QComboBox(m_headerControls);
    m_picker->setToolTip(QStringLiteral("Category"));
    m_picker->setMaximumWidth(180);
    m_picker->addItem(QStringLiteral("All"));
    // Every category that setFilter may be given needs an item here. For one without an item
    // findData returns -1, the picker moves to no item, and its handler reads that as no filter
    // and shows all entries.
    for (VaultCategory category : {VaultCategory::sshKeys, VaultCategory::loginServices, VaultCategory::apiTokens,
                                   VaultCategory::adminPasswords, VaultCategory::other})
        m_picker->addItem(vaultCategoryTitle(category), static_cast<int>(category));
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // “All” carries no data, so its invalid QVariant becomes nullopt; the other items carry
        // their category as an int.
        const QVariant category = m_picker->itemData(index);
        setFilter(category.isValid() ? std::optional(static_cast<VaultCategory>(category.toInt())) : std::nullopt);
    });
    controls->addWidget(m_picker);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), m_headerControls);
    connect(m_refresh, &QPushButton::clicked, this, [this] { reload(); });
    controls->addWidget(m_refresh);
    m_headerControls->setMinimumWidth(1);
    m_headerRow->addWidget(m_headerControls);
    m_header->installEventFilter(this);
    return m_header;
}

void VaultPanelView::fitHeader()
{
    // One row while the title and the controls fit side by side, else the controls go
    // under the title, so that no button is squeezed below its text.
    const QMargins margins = m_headerRow->contentsMargins();
    // With a title of 200, controls of 250, margins of 16 and spacing of 12, one row needs 16 +
    // 200 + 12 + 250 + 16 = 494: a header 494 wide keeps one row, one of 493 stacks them.
    const int oneRow = margins.left() + m_headerTitle->sizeHint().width() + m_headerRow->spacing()
        + m_headerControls->sizeHint().width() + margins.right();
    const auto direction = m_header->width() >= oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_headerRow->direction() != direction)
        m_headerRow->setDirection(direction);
}

QWidget* VaultPanelView::makeEmptyState()
{
    auto* empty = new QWidget(m_body);
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(vaultSymbol(QStringLiteral("key.slash"), StudioTheme::muted(), 36, empty), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("No credentials saved"), empty);
    title->setFont(StudioFonts::system(15));
    StudioStyle::setForeground(title, StudioTheme::primaryText());
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* help = new QLabel(QStringLiteral("Hand a credential to the agent in a chat message, e.g. “password is "
                                           "your-password for deploy@203.0.113.10”: secrets are encrypted in the "
                                           "project's .vault/ folder and redacted in chat."),
                            empty);
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignCenter);
    help->setMaximumWidth(420);
    StudioStyle::setForeground(help, StudioTheme::muted());
    // Centred between stretches rather than by alignment, so that the layout gives it
    // the height of its lines at the width it wraps at.
    auto* helpRow = new QHBoxLayout;
    helpRow->addStretch(1);
    // The stretch of 100 against 1 on each side gives the text nearly the whole width (about 300
    // of 306) until it reaches its maximum of 420; what is left beyond that is shared by the two
    // sides.
    helpRow->addWidget(help, 100);
    helpRow->addStretch(1);
    column->addLayout(helpRow);
    column->addStretch(1);
    return empty;
}

QList<CredentialProvider::MaskedEntry> VaultPanelView::filteredEntries() const
{
    // Without a filter the whole listing is returned; with one, the matching entries keep their
    // stored order.
    if (!m_filter)
        return m_entries;
    QList<CredentialProvider::MaskedEntry> shown;
    for (const CredentialProvider::MaskedEntry& row : m_entries) {
        if (row.entry.category == *m_filter)
            shown.append(row);
    }
    return shown;
}

void VaultPanelView::setFilter(std::optional<VaultCategory> category)
{
    if (m_filter == category)
        return;
    // Set before the picker moves: setCurrentIndex calls this method again through the picker's
    // handler, and that inner call must find the filter already equal and return. When the user
    // picked the category, the index matches already and nothing is called again.
    m_filter = category;
    const int index = category ? m_picker->findData(static_cast<int>(*category)) : 0;
    if (m_picker->currentIndex() != index)
        m_picker->setCurrentIndex(index);
    refreshList();
}

bool VaultPanelView::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

VaultRowView* VaultPanelView::row(int position) const
{
    // item() returns null for a position outside the list, negative ones included.
    QListWidgetItem* item = m_list->item(position);
    return item ? qobject_cast<VaultRowView*>(m_list->itemWidget(item)) : nullptr;
}

QCoro::Task<> VaultPanelView::reload()
{
    // If reads 1 and 2 are under way and 2 answers first, m_readShown becomes 2 and the answer to
    // 1 is dropped, since 1 < 2. A dropped answer changes nothing and emits no reloaded(). The
    // callers in this class discard the task; a QCoro task starts at once and runs on without its
    // handle.
    const quint64 ticket = ++m_readsAsked;
    // Named, not built inside the co_await: g++ 12 frees such a closure twice.
    auto read = [root = m_projectRoot] { return CredentialProvider::listMasked(root); };
    QList<CredentialProvider::MaskedEntry> listing = co_await runBlocking(this, std::move(read));
    if (ticket < m_readShown)
        co_return;
    m_readShown = ticket;
    applyListing(std::move(listing));
}

QCoro::Task<> VaultPanelView::deleteEntries(QList<int> positions)
{
    // Positions are turned into ids before the first suspension, because the filter or the listing
    // may change while the pool works, and a position would then name another entry.
    const QList<CredentialProvider::MaskedEntry> shown = filteredEntries();
    // Sorting lets the loop stop at the first position outside the list. With three rows, {5, 0,
    // 2} becomes {0, 2, 5} and deletes rows 0 and 2; a negative position sorts first, so nothing
    // is deleted.
    std::sort(positions.begin(), positions.end());
    QStringList ids;
    for (int position : std::as_const(positions)) {
        if (position < 0 || position >= shown.size())
            break;
        ids.append(shown.at(position).entry.id);
    }
    const quint64 ticket = ++m_readsAsked;
    // Removing and reading share one closure, so the listing is read after the removals. The root
    // and the ids are copied in, which keeps the pool from reading the panel's members.
    auto removeAndRead = [root = m_projectRoot, ids] {
        // A failed save is not reported: the listing read afterwards shows what is stored.
        for (const QString& id : ids)
            ProjectVault::removeEntry(id, root);
        return CredentialProvider::listMasked(root);
    };
    QList<CredentialProvider::MaskedEntry> listing = co_await runBlocking(this, std::move(removeAndRead));
    // Cleared before the ticket is compared, so the secrets are hidden even when this listing is
    // outdated; in that case the rows are rebuilt from the newer listing already held.
    m_revealedIDs.clear();
    if (ticket < m_readShown) {
        refreshList();
        co_return;
    }
    m_readShown = ticket;
    applyListing(std::move(listing));
}

QCoro::Task<> VaultPanelView::toggleReveal(QString id)
{
    // Hiding needs no proof: remove() returns true only if the id was revealed. The id is taken by
    // value, because the coroutine still needs it after the caller's reference may be gone.
    if (m_revealedIDs.remove(id)) {
        refreshList();
        co_return;
    }
    // One question at a time; a second click while it is open asks nothing more.
    if (m_authenticating)
        co_return;
    m_authenticating = true;
    // The panel can be destroyed while the question is open. This pointer lives in the coroutine's
    // own frame, so it can be tested afterwards, and that must happen before any member is
    // touched.
    const QPointer<VaultPanelView> self(this);
    const std::shared_ptr<OwnerAuthenticator> owner = OwnerAuthenticator::shared();
    const bool proved = co_await owner->authenticate(this);
    if (!self)
        co_return;
    // Reset for either answer; if it stayed true, no later reveal could ask.
    m_authenticating = false;
    if (proved) {
        m_revealedIDs.insert(id);
        m_status = QStringLiteral("Secret revealed — tap Hide when done");
    } else {
        m_status = QStringLiteral("Authentication required to reveal secrets");
    }
    refreshStatus();
    refreshList();
}

void VaultPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Also the first read of the vault, as the constructor makes none.
    reload();
}

bool VaultPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only watched and goes on to the header; a delete key, in contrast, is
    // consumed, so the list does not handle it as well.
    if (watched == m_header && event->type() == QEvent::Resize)
        fitHeader();
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            deleteSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VaultPanelView::applyListing(QList<CredentialProvider::MaskedEntry> listing)
{
    m_entries = std::move(listing);
    // Counts the whole vault, whatever the filter, and replaces any message left by a reveal. The
    // entries are stored first because both refreshes read the members, and the signal comes last
    // so that its receivers find the panel up to date.
    m_status = m_entries.isEmpty()
        ? QString()
        : QString::number(m_entries.size()) + QStringLiteral(" entries · AES-256-GCM · Keychain key");
    refreshStatus();
    refreshList();
    Q_EMIT reloaded();
}

void VaultPanelView::refreshList()
{
    // Chosen by the whole vault, not by the filter: a category without entries shows an empty
    // list, not the “No credentials saved” page.
    m_body->setCurrentWidget(m_entries.isEmpty() ? m_empty : m_list);
    // Removes the old rows with their widgets, so the selection is lost and a VaultRowView from
    // row() must not be kept across a refresh.
    m_list->clear();
    for (const CredentialProvider::MaskedEntry& shown : filteredEntries()) {
        auto* rowView = new VaultRowView(shown.entry, shown.masked, m_revealedIDs.contains(shown.entry.id));
        rowView->setContentsMargins(12, 0, 12, 0);
        connect(rowView, &VaultRowView::revealToggled, this, [this](const QString& id) { toggleReveal(id); });
        auto* item = new QListWidgetItem(m_list);
        // Only the height matters: the width of 1 asks for nothing, and the row is stretched to
        // the list's width.
        item->setSizeHint(QSize(1, rowView->sizeHint().height()));
        // The item was added to the list by its constructor, as setItemWidget requires; the list
        // takes ownership of the row widget, which was made without a parent.
        m_list->setItemWidget(item, rowView);
    }
}

void VaultPanelView::refreshStatus()
{
    m_statusLabel->setText(m_status);
    // Hidden when empty, since the label's margins of 12 would otherwise leave a blank strip under
    // the list.
    m_statusLabel->setVisible(!m_status.isEmpty());
}

QList<int> VaultPanelView::selectedPositions() const
{
    QList<int> positions;
    // The order of selectedItems() is not relied on; deleteEntries sorts the positions.
    for (const QListWidgetItem* item : m_list->selectedItems())
        positions.append(m_list->row(item));
    return positions;
}

void VaultPanelView::deleteSelected()
{
    const QList<int> positions = selectedPositions();
    // Without a selection nothing runs; deleteEntries would hide the revealed secrets and read the
    // vault even for an empty list.
    if (!positions.isEmpty())
        deleteEntries(positions);
}
