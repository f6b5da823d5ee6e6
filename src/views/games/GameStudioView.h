#pragma once

#include "services/games/GameStore.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class GameEngineCard;
class LineClampedLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WorkspaceStore;

// The game studio page of the centre column: a strip of engine cards, every game of the
// Games folder with its actions, and the bar that creates a new game from a name and a
// genre. Every action is one call into the game store, whose status line the header
// shows; the page asks nothing itself. Its three inputs start at their defaults each time
// the page is built.
class GameStudioView : public QWidget {
    Q_OBJECT
public:
    struct EngineCard {
        QString id;
        QString label;
        QString detail;
    };
    static const QList<EngineCard>& engineCards();
    // "1 game", "3 games".
    static QString countText(qsizetype count);
    // The buttons of a game's row, in order; the ROM ones only for a ROM project.
    static QStringList rowButtons(bool isROMProject);
    // Generate needs a name of at least one character (spaces count) and an idle store.
    static bool canGenerate(const QString& name, bool working);

    GameStudioView(GameStore& game, WorkspaceStore& workspace, QWidget* parent = nullptr);

    const QString& engine() const { return m_engine; }
    void setEngine(const QString& id);
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* genreField() const { return m_genre; }
    QPushButton* generateButton() const { return m_generate; }
    LineClampedLabel* statusLabel() const { return m_status; }
    const QList<GameEngineCard*>& cards() const { return m_cards; }
    // The list as shown: the count text (empty when there is no count row) and one
    // widget per game row.
    QString shownCountText() const;
    const QList<QWidget*>& rows() const { return m_rows; }
    bool showsEmptyState() const;

    // The row buttons' actions, as the buttons call them.
    void openGame(const GameStore::GameProject& project);
    void createGame();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEngineStrip();
    QWidget* makeCreateBar();
    void rebuildList();
    QWidget* makeRow(const GameStore::GameProject& project, QWidget* parent);
    void refreshGenerate();
    QCoro::Task<> runCreate(QString engine, QString name, QString genre);

    GameStore& m_game;
    WorkspaceStore& m_workspace;
    QString m_engine = QStringLiteral("web_3d");
    LineClampedLabel* m_status = nullptr;
    QList<GameEngineCard*> m_cards;
    QWidget* m_emptyState = nullptr;
    QWidget* m_countRow = nullptr;
    QLabel* m_count = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QList<QWidget*> m_rows;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_genre = nullptr;
    QPushButton* m_generate = nullptr;
};
