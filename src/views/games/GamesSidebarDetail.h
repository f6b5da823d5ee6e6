#pragma once

#include "services/games/GameStore.h"

#include <QList>
#include <QWidget>

class LineClampedLabel;
class QMenu;
class QVBoxLayout;
class WorkspaceStore;

// The sidebar's games panel: the first 12 games of the game store as compact rows. A
// click opens the game's folder as the workspace and brings the game studio into the
// centre column; each row's menu opens, plays, reveals or deletes the game. No state of
// its own: the list and status are the store's.
class GamesSidebarDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowLimit = 12;

    GamesSidebarDetail(GameStore& game, WorkspaceStore& workspace, QWidget* parent = nullptr);

    const QList<QWidget*>& rows() const { return m_rows; }
    LineClampedLabel* statusLabel() const { return m_status; }

    // What a click on a row does.
    void activate(const GameStore::GameProject& project);
    // The row's menu: "Open", "Play", "Show in Files", "Delete".
    QMenu* makeContextMenu(const GameStore::GameProject& project, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    GameStore& m_game;
    WorkspaceStore& m_workspace;
    QVBoxLayout* m_rowsColumn = nullptr;
    QList<QWidget*> m_rows;
    LineClampedLabel* m_status = nullptr;
};
