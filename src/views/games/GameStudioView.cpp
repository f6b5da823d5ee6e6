#include "views/games/GameStudioView.h"

#include "services/docs/ProjectDocStore.h"
#include "services/games/GameROMStudio.h"
#include "services/workspace/WorkspaceStore.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/games/GameEngineCard.h"
#include "views/workspace/SidebarParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A game's row: the panel colour in a rounded rectangle of radius 10.
class GameRowCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        StudioStyle::paintCard(painter, rect(), 10, StudioTheme::panel(), Qt::transparent);
    }
};

QLabel* mutedLabel(const QString& text, const QFont& font, QWidget* parent)
{
    return SidebarParts::label(text, font, StudioTheme::muted(), parent);
}

const QString kPlay = QStringLiteral("▶ Play");

} // namespace

const QList<GameStudioView::EngineCard>& GameStudioView::engineCards()
{
    static const QList<EngineCard> cards{
        {QStringLiteral("godot_3d"), QStringLiteral("Godot 4"),
         QStringLiteral("3D + Xcode/Windows + Docs (Pocket Kart Dash, etc.)")},
        {QStringLiteral("nes_rom_studio"), QStringLiteral("ROM Studio"),
         QStringLiteral("6502/asm → .nes · emulator · debug")},
        {QStringLiteral("web_3d"), QStringLiteral("Web 3D"), QStringLiteral("Three.js — FPS walk-around demo")},
        {QStringLiteral("pacman_2d"), QStringLiteral("Pac-Man 2D"), QStringLiteral("Playable maze — instant browser")},
        {QStringLiteral("swift_3d"), QStringLiteral("Apple 3D"), QStringLiteral("SceneKit macOS + Windows port")},
        {QStringLiteral("windows_csharp"), QStringLiteral("Windows C#"), QStringLiteral("WinForms / .NET game window")},
        {QStringLiteral("unity_3d"), QStringLiteral("Unity 3D"), QStringLiteral("Requires Unity Hub")},
        {QStringLiteral("2d_game"), QStringLiteral("2D Pygame"), QStringLiteral("Quick 2D prototype")},
    };
    return cards;
}

QString GameStudioView::countText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" game") + (count == 1 ? QString() : QStringLiteral("s"));
}

QStringList GameStudioView::rowButtons(bool isROMProject)
{
    QStringList buttons{QStringLiteral("Open"), kPlay};
    if (isROMProject)
        buttons << QStringLiteral("Build ROM") << QStringLiteral("Debug");
    buttons << QStringLiteral("Windows") << QStringLiteral("Delete");
    return buttons;
}

bool GameStudioView::canGenerate(const QString& name, bool working)
{
    return !working && !name.isEmpty();
}

GameStudioView::GameStudioView(GameStore& game, WorkspaceStore& workspace, QWidget* parent)
    : QWidget(parent), m_game(game), m_workspace(workspace)
{
    setAutoFillBackground(true);
    StudioStyle::setBackground(this, StudioTheme::editor());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(StudioStyle::dividerLine(this));
    column->addWidget(makeEngineStrip());
    column->addWidget(StudioStyle::dividerLine(this));

    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    auto* listContent = new QWidget(scroller);
    auto* list = new QVBoxLayout(listContent);
    list->setContentsMargins(0, 8, 0, 8);
    list->setSpacing(8);

    m_emptyState = new QWidget(listContent);
    m_emptyState->setMinimumHeight(120);
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setSpacing(8);
    empty->addStretch(1);
    QLabel* noGames = mutedLabel(QStringLiteral("No games yet"), StudioFonts::body(), m_emptyState);
    QLabel* describe = mutedLabel(
        QStringLiteral("Describe your game below — builds a starter you can extend in Agent chat"),
        StudioFonts::caption(), m_emptyState);
    for (QLabel* line : {noGames, describe}) {
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        empty->addWidget(line);
    }
    empty->addStretch(1);
    list->addWidget(m_emptyState);

    m_countRow = new QWidget(listContent);
    auto* countRow = new QHBoxLayout(m_countRow);
    countRow->setContentsMargins(12, 0, 12, 0);
    m_count = mutedLabel(QString(), StudioFonts::caption(QFont::Bold), m_countRow);
    countRow->addWidget(m_count);
    countRow->addStretch(1);
    auto* deleteAll = new QPushButton(QStringLiteral("Delete all…"), m_countRow);
    deleteAll->setFont(StudioFonts::caption());
    StudioStyle::setForeground(deleteAll, StudioTheme::systemRed());
    connect(deleteAll, &QPushButton::clicked, this, [this] { m_game.deleteAllGames(); });
    countRow->addWidget(deleteAll);
    list->addWidget(m_countRow);

    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setContentsMargins(12, 0, 12, 0);
    m_rowsColumn->setSpacing(8);
    list->addLayout(m_rowsColumn);
    list->addStretch(1);
    scroller->setWidget(listContent);
    column->addWidget(scroller, 1);

    column->addWidget(StudioStyle::dividerLine(this));
    column->addWidget(makeCreateBar());

    connect(&m_game, &GameStore::projectsChanged, this, &GameStudioView::rebuildList);
    connect(&m_game, &GameStore::statusChanged, this, [this] { m_status->setText(m_game.status()); });
    connect(&m_game, &GameStore::isWorkingChanged, this, &GameStudioView::refreshGenerate);
    rebuildList();
    refreshGenerate();
}

QWidget* GameStudioView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(8);
    auto* symbol = new QLabel(header);
    symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("gamecontroller.fill"), StudioTheme::accent(), 48));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    auto* title = new QLabel(QStringLiteral("AI Game Studio"), header);
    title->setFont(StudioFonts::system(22, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* subtitle = mutedLabel(
        QStringLiteral("Builds a starter project from templates — for a custom game, use Agent chat"),
        StudioFonts::caption(), header);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    m_status = new LineClampedLabel(m_game.status(), 20, header);
    m_status->setFont(StudioFonts::caption());
    m_status->setColor(StudioTheme::systemOrange());
    m_status->setLineAlignment(Qt::AlignHCenter);
    auto* statusRow = new QVBoxLayout;
    statusRow->setContentsMargins(24, 0, 24, 0);
    statusRow->addWidget(m_status);
    column->addLayout(statusRow);
    return header;
}

QWidget* GameStudioView::makeEngineStrip()
{
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // Cards past the right edge show a scroll bar, with room kept for it under them.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroller);
    content->setAutoFillBackground(true);
    StudioStyle::setBackground(content, StudioTheme::sidebar());
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    int tallest = 0;
    for (const EngineCard& card : engineCards()) {
        auto* button = new GameEngineCard(card.id, card.label, card.detail, content);
        connect(button, &GameEngineCard::clicked, this, [this, id = card.id] { setEngine(id); });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_cards.append(button);
        tallest = qMax(tallest, button->sizeHint().height());
    }
    row->addStretch(1);
    scroller->setWidget(content);
    scroller->setFixedHeight(tallest + 24 + scroller->horizontalScrollBar()->sizeHint().height());
    setEngine(m_engine);
    return scroller;
}

QWidget* GameStudioView::makeCreateBar()
{
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    StudioStyle::setBackground(bar, StudioTheme::sidebar());
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* fields = new QHBoxLayout;
    m_name = new QLineEdit(QStringLiteral("MyGame"), bar);
    m_name->setPlaceholderText(QStringLiteral("Game name"));
    m_genre = new QLineEdit(QStringLiteral("Open world adventure"), bar);
    m_genre->setPlaceholderText(QStringLiteral("Genre / idea"));
    fields->addWidget(m_name, 1);
    fields->addWidget(m_genre, 1);
    column->addLayout(fields);
    connect(m_name, &QLineEdit::textChanged, this, &GameStudioView::refreshGenerate);
    m_generate = new QPushButton(QStringLiteral("Generate 3D Game ↩"), bar);
    m_generate->setDefault(true);
    m_generate->setAutoDefault(false);
    connect(m_generate, &QPushButton::clicked, this, &GameStudioView::createGame);
    column->addWidget(m_generate);
    QLabel* hint = mutedLabel(QStringLiteral("Or tell Agent: create a 3d godot game about space exploration"),
                              StudioFonts::caption2(), bar);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    return bar;
}

void GameStudioView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_game.reloadFromDisk();
    m_game.ensureDocsForAllProjects();
}

void GameStudioView::setEngine(const QString& id)
{
    m_engine = id;
    for (GameEngineCard* card : m_cards)
        card->setSelected(card->id() == id);
}

void GameStudioView::refreshGenerate()
{
    m_generate->setEnabled(canGenerate(m_name->text(), m_game.isWorking()));
}

QString GameStudioView::shownCountText() const
{
    return m_countRow->isVisibleTo(this) ? m_count->text() : QString();
}

bool GameStudioView::showsEmptyState() const
{
    return m_emptyState->isVisibleTo(this);
}

void GameStudioView::rebuildList()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    const QList<GameStore::GameProject>& projects = m_game.projects();
    m_emptyState->setVisible(projects.isEmpty());
    m_countRow->setVisible(!projects.isEmpty());
    m_count->setText(countText(projects.size()));
    for (const GameStore::GameProject& project : projects) {
        QWidget* row = makeRow(project, m_rowsColumn->parentWidget());
        m_rowsColumn->addWidget(row);
        m_rows.append(row);
    }
}

QWidget* GameStudioView::makeRow(const GameStore::GameProject& project, QWidget* parent)
{
    auto* row = new GameRowCard(parent);
    row->setObjectName(project.path);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(project.name, row);
    name->setFont(StudioFonts::system(13, QFont::DemiBold));
    texts->addWidget(name);
    texts->addWidget(mutedLabel(project.engine, StudioFonts::caption(), row));
    if (!project.genre.isEmpty()) {
        auto* genre = new LineClampedLabel(project.genre, 1, row);
        genre->setFont(StudioFonts::caption2());
        genre->setColor(StudioTheme::muted());
        texts->addWidget(genre);
    }
    auto* path = new LineClampedLabel(project.path, 2, row);
    path->setFont(StudioFonts::caption2());
    path->setColor(StudioTheme::muted());
    texts->addWidget(path);
    column->addLayout(texts);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (const QString& title : rowButtons(GameROMStudio::isROMProject(project.path))) {
        auto* button = new QPushButton(title, row);
        button->setFont(StudioFonts::caption());
        buttons->addWidget(button);
        if (title == QStringLiteral("Open")) {
            connect(button, &QPushButton::clicked, this, [this, project] { openGame(project); });
        } else if (title == kPlay) {
            button->setDefault(true);
            connect(button, &QPushButton::clicked, this, [this, project] { m_game.play(project); });
        } else if (title == QStringLiteral("Build ROM")) {
            connect(button, &QPushButton::clicked, this, [this, project] { m_game.buildROM(project); });
        } else if (title == QStringLiteral("Debug")) {
            connect(button, &QPushButton::clicked, this, [this, project] { m_game.debugROM(project); });
        } else if (title == QStringLiteral("Windows")) {
            connect(button, &QPushButton::clicked, this, [this, project] { m_game.deployWindowsPort(project); });
        } else {
            StudioStyle::setForeground(button, StudioTheme::systemRed());
            connect(button, &QPushButton::clicked, this, [this, project] { m_game.deleteProject(project); });
        }
    }
    buttons->addStretch(1);
    column->addLayout(buttons);

    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this, [this, row, project](const QPoint& at) {
        auto* menu = new QMenu(row);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu->addAction(QStringLiteral("Delete game")), &QAction::triggered, this,
                [this, project] { m_game.deleteProject(project); });
        menu->popup(row->mapToGlobal(at));
    });
    return row;
}

void GameStudioView::openGame(const GameStore::GameProject& project)
{
    // The project-opened hook resumes the game's chat; the page stays in the centre.
    m_workspace.openFolder(QUrl::fromLocalFile(project.path), true, false);
}

void GameStudioView::createGame()
{
    runCreate(m_engine, m_name->text(), m_genre->text());
}

QCoro::Task<> GameStudioView::runCreate(QString engine, QString name, QString genre)
{
    // The store outlives the page, which may be gone when the game is ready.
    GameStore* game = &m_game;
    co_await game->create(engine, name, genre);
    if (!game->projects().isEmpty())
        ProjectDocStore::shared().ensureDocsOnOpen(game->projects().first().path);
}
