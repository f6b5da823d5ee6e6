#include "views/games/GamesSidebarDetail.h"

#include "platform/Desktop.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PlainButton.h"
#include "views/workspace/SidebarParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

GamesSidebarDetail::GamesSidebarDetail(GameStore& game, WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent), m_game(game), m_workspace(workspace)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(8);
    column->addWidget(SidebarParts::label(QStringLiteral("GAMES"), StudioFonts::caption(QFont::Bold),
                                          StudioTheme::muted(), this));
    QLabel* hint = SidebarParts::label(
        QStringLiteral("Proper projects — Godot / ROM Studio / SceneKit · not black-screen demos"),
        StudioFonts::caption2(), StudioTheme::muted(), this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    const SidebarParts::ScrollList list = SidebarParts::scrollList(this, 4, 0);
    m_rowsColumn = list.rows;
    m_rowsColumn->addStretch(1);
    column->addWidget(list.area, 1);

    m_status = new LineClampedLabel(m_game.status(), 2, this);
    m_status->setFont(StudioFonts::caption2());
    m_status->setColor(StudioTheme::muted());
    column->addWidget(m_status);

    connect(&m_game, &GameStore::projectsChanged, this, &GamesSidebarDetail::rebuild);
    connect(&m_game, &GameStore::statusChanged, this, [this] { m_status->setText(m_game.status()); });
    rebuild();
}

void GamesSidebarDetail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_game.reloadFromDisk();
    m_game.ensureDocsForAllProjects();
}

void GamesSidebarDetail::rebuild()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    const QList<GameStore::GameProject> projects = m_game.projects().mid(0, rowLimit);
    QWidget* content = m_rowsColumn->parentWidget();
    for (const GameStore::GameProject& project : projects) {
        auto* row = new PlainButton(content);
        row->setObjectName(project.path);
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(8);
        line->addWidget(SidebarParts::symbol(QStringLiteral("gamecontroller.fill"), StudioTheme::accent(), 16, row), 0,
                        Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new LineClampedLabel(project.name, 1, row);
        name->setFont(StudioFonts::caption(QFont::Medium));
        texts->addWidget(name);
        texts->addWidget(SidebarParts::label(project.engine, StudioFonts::caption2(), StudioTheme::muted(), row));
        line->addLayout(texts, 1);
        for (QWidget* child : row->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(row, &PlainButton::clicked, this, [this, project] { activate(project); });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, this, [this, row, project](const QPoint& at) {
            QMenu* menu = makeContextMenu(project, row);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(row->mapToGlobal(at));
        });
        m_rowsColumn->insertWidget(int(m_rows.size()), row);
        m_rows.append(row);
    }
}

void GamesSidebarDetail::activate(const GameStore::GameProject& project)
{
    // Opening leaves the sidebar on Files and the centre on the canvas; the game page
    // comes back into the centre.
    m_workspace.openProjectFolder(project.path, false, false);
    m_workspace.setMainPanel(MainPanel::games);
}

QMenu* GamesSidebarDetail::makeContextMenu(const GameStore::GameProject& project, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    connect(menu->addAction(QStringLiteral("Open")), &QAction::triggered, this,
            [this, project] { m_workspace.openProjectFolder(project.path, true, false); });
    connect(menu->addAction(QStringLiteral("Play")), &QAction::triggered, this,
            [this, project] { m_game.play(project); });
    connect(menu->addAction(PlatformWords::revealInFileManager()), &QAction::triggered, this,
            [project] { Desktop::reveal(WorkspaceBoundaryGuard::normalizeWorkspacePath(project.path)); });
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    QFont danger = remove->font();
    danger.setBold(true);
    remove->setFont(danger);
    connect(remove, &QAction::triggered, this, [this, project] { m_game.deleteProject(project); });
    return menu;
}
