/*
 * The sidebar shows the first assets of the store's current section as a grid of thumbnails and
 * sends user actions back to the store or workspace. Changes return as signals: a new list or
 * section rebuilds all cells, while a new selection only redraws the rings. Cells and menus carry
 * their own copies of the asset, so they do not depend on the list that a rebuild replaces. Being
 * shown by the program starts a reload through the selection keeper.
 */
#include "views/media/MediaSidebarDetail.h"

#include "platform/PathText.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/MediaStore.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/SegmentedPicker.h"
#include "views/media/MediaCellGrid.h"
#include "views/media/MediaSelectionKeeper.h"
#include "views/media/MediaThumbnail.h"
#include "views/workspace/DuziveContextActions.h"
#include "views/workspace/SidebarParts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

const QString MediaSidebarDetail::improveSuffix = QStringLiteral(", improved detail, higher quality");

MediaSidebarDetail::MediaSidebarDetail(MediaStore& media, WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent), m_media(media), m_workspace(workspace)
{
    m_keeper = new MediaSelectionKeeper(m_media, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(8);

    column->addWidget(SidebarParts::label(QStringLiteral("MEDIA"), StudioFonts::caption(QFont::Bold),
                                          StudioTheme::muted(), this));

    m_picker = new SegmentedPicker({QStringLiteral("Normal"), QStringLiteral("Adult")}, this);
    // Only the store is changed here; its sectionChanged signal then rebuilds the grid.
    connect(m_picker, &SegmentedPicker::chosen, this, [this](int index) {
        m_media.setSection(index == 1 ? MediaLibrarySection::adult : MediaLibrarySection::normal);
    });
    column->addWidget(m_picker);

    QLabel* hint = SidebarParts::label(QStringLiteral("Double-click icon → full preview in center panel"),
                                       StudioFonts::caption2(), StudioTheme::muted(), this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    const SidebarParts::ScrollList list = SidebarParts::scrollList(this, 0, 0);
    m_grid = new MediaCellGrid(list.list);
    list.rows->addWidget(m_grid);
    list.rows->addStretch(1);
    column->addWidget(list.area, 1);

    m_status = new LineClampedLabel(m_media.status(), 2, this);
    m_status->setFont(StudioFonts::caption2());
    m_status->setColor(StudioTheme::muted());
    column->addWidget(m_status);

    connect(&m_media, &MediaStore::assetsChanged, this, &MediaSidebarDetail::rebuildGrid);
    connect(&m_media, &MediaStore::sectionChanged, this, &MediaSidebarDetail::rebuildGrid);
    connect(&m_media, &MediaStore::selectedIDChanged, this, &MediaSidebarDetail::refreshRings);
    connect(&m_media, &MediaStore::statusChanged, this, [this] { m_status->setText(m_media.status()); });
    // Fills the grid from what the store already holds, before any reload.
    rebuildGrid();
}

void MediaSidebarDetail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the program reloads the library.
    if (!event->spontaneous())
        m_keeper->reload();
}

// Keeps m_shown and m_cells parallel: the cell at index i displays the asset at index i, which
// refreshRings relies on.
void MediaSidebarDetail::rebuildGrid()
{
    // The section can also be changed elsewhere, so the picker is brought in line with the store.
    m_picker->setCurrentIndex(m_media.section() == MediaLibrarySection::adult ? 1 : 0);
    m_shown = m_media.filteredAssets().mid(0, gridLimit);
    QList<QWidget*> cells;
    // Emptied before setCells deletes the old widgets, so that no pointers to them are left here.
    m_cells.clear();
    for (const MediaAsset& asset : m_shown) {
        auto* cell = new MediaThumbnail(asset.path, MediaThumbnail::Style::grid);
        const QUuid id = asset.id;
        connect(cell, &MediaThumbnail::clicked, this, [this, id] { m_media.setSelectedID(id); });
        connect(cell, &MediaThumbnail::doubleClicked, this, [this, asset] { openPreview(asset); });
        // popup() returns at once, so the menu has to live on the heap. It deletes itself on
        // closing, or goes with its parent cell if the grid is rebuilt first.
        connect(cell, &MediaThumbnail::contextMenuWanted, this, [this, asset, cell](const QPoint& at) {
            QMenu* menu = makeContextMenu(asset, cell);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        });
        m_cells.append(cell);
        cells.append(cell);
    }
    m_grid->setCells(cells);
    // New cells have not been told about the selection yet.
    refreshRings();
}

void MediaSidebarDetail::refreshRings()
{
    for (qsizetype i = 0; i < m_cells.size(); ++i)
        m_cells.at(i)->setSelected(m_media.selectedID() == m_shown.at(i).id);
}

// The panel is switched before the path is handed over. The callback is optional; without one,
// only the panel changes.
void MediaSidebarDetail::openPreview(const MediaAsset& asset)
{
    m_workspace.setMainPanel(MainPanel::media);
    if (m_workspace.onOpenMedia)
        m_workspace.onOpenMedia(asset.path);
}

// The actions hold the asset by value, so they act on the file that was clicked even if the
// library changes while the menu is open. The parent owns the menu unless the caller arranges an
// earlier deletion.
QMenu* MediaSidebarDetail::makeContextMenu(const MediaAsset& asset, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    connect(menu->addAction(QStringLiteral("Open Preview")), &QAction::triggered, this,
            [this, asset] { openPreview(asset); });
    connect(menu->addAction(PlatformWords::revealInFileManager()), &QAction::triggered, this,
            [this, asset] { m_media.revealInFinder(asset); });
    connect(menu->addAction(QStringLiteral("Copy Path")), &QAction::triggered, this,
            [this, asset] { copyPath(asset); });
    connect(menu->addAction(QStringLiteral("Copy Image")), &QAction::triggered, this,
            [asset] { DuziveContextActions::copyImageToPasteboard(asset.path); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Rename…")), &QAction::triggered, this,
            [this, asset] { askRename(asset); });
    connect(menu->addAction(QStringLiteral("Duplicate")), &QAction::triggered, this,
            [this, asset] { m_media.duplicate(asset); });
    // This entry and the next make the same request.
    connect(menu->addAction(QStringLiteral("Improve")), &QAction::triggered, this,
            [this, asset] { requestNewVersion(asset); });
    connect(menu->addAction(QStringLiteral("Generate New Version")), &QAction::triggered, this,
            [this, asset] { requestNewVersion(asset); });
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    // Drawn as the dangerous entry it is; it asks nothing.
    remove->setProperty("destructive", true);
    QFont danger = remove->font();
    danger.setBold(true);
    remove->setFont(danger);
    connect(remove, &QAction::triggered, this, [this, asset] { m_media.remove(asset); });
    return menu;
}

// The clipboard gets the normalised form of the path, which may differ from the stored text.
void MediaSidebarDetail::copyPath(const MediaAsset& asset)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(WorkspaceBoundaryGuard::normalizeWorkspacePath(asset.path));
}

void MediaSidebarDetail::askRename(const MediaAsset& asset)
{
    // The answer comes in a callback, possibly after the store is gone, hence the guarded pointer.
    // The sidebar itself is not captured, so the rename does not need it to survive. No name means
    // no rename.
    QPointer<MediaStore> media(&m_media);
    DuziveContextActions::promptRename(PathText::lastComponent(asset.path),
                                       [media, asset](std::optional<QString> name) {
                                           if (media && name)
                                               media->rename(asset, *name);
                                       });
}

// The asset is a copy because the coroutine can outlast the menu action that started it.
QCoro::Task<> MediaSidebarDetail::requestNewVersion(MediaAsset asset)
{
    MediaStore* media = &m_media;
    // A prompt of "red car" is sent as "red car, improved detail, higher quality". The adult flag
    // is passed along from the source asset, while the style is fixed. Nothing of the sidebar is
    // used after the wait.
    co_await media->generateImage(asset.prompt + improveSuffix, QStringLiteral("photorealistic"), asset.isAdult);
}
