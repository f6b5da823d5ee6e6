#pragma once

#include "services/media/MediaAsset.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class LineClampedLabel;
class MediaCellGrid;
class MediaSelectionKeeper;
class MediaStore;
class MediaThumbnail;
class QMenu;
class SegmentedPicker;
class WorkspaceStore;

// The sidebar's media panel: the library one section at a time (Normal or Adult) as a
// grid of the newest 60 files; a click selects, a double-click opens the file in the
// studio's preview in the centre column, and each cell has the file actions in its
// context menu. It holds no state: the library, section, selection and status are the
// store's, and the centre panel is the workspace's.
class MediaSidebarDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr int gridLimit = 60;
    static const QString improveSuffix;

    MediaSidebarDetail(MediaStore& media, WorkspaceStore& workspace, QWidget* parent = nullptr);

    SegmentedPicker* sectionPicker() const { return m_picker; }
    const QList<MediaThumbnail*>& cells() const { return m_cells; }
    LineClampedLabel* statusLabel() const { return m_status; }

    // The context menu of a cell, entries in their order (a separator after "Copy Image").
    QMenu* makeContextMenu(const MediaAsset& asset, QWidget* parent);
    // Double-click and "Open Preview": the studio comes into the centre column and the
    // open-media hook selects the file there.
    void openPreview(const MediaAsset& asset);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildGrid();
    void refreshRings();
    void copyPath(const MediaAsset& asset);
    void askRename(const MediaAsset& asset);
    QCoro::Task<> requestNewVersion(MediaAsset asset);

    MediaStore& m_media;
    WorkspaceStore& m_workspace;
    MediaSelectionKeeper* m_keeper = nullptr;
    SegmentedPicker* m_picker = nullptr;
    MediaCellGrid* m_grid = nullptr;
    QList<MediaThumbnail*> m_cells;
    QList<MediaAsset> m_shown;
    LineClampedLabel* m_status = nullptr;
};
