#pragma once

#include "platform/CancelToken.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

// The games of the Games folder (in the projects folder) behind the game studio's pages:
// the list rebuilt from the folders and their manifests, one status line, one busy flag,
// and the actions on a game (create, play, build and debug its ROM, Windows port, delete)
// or on all of them (delete all). The work of an action runs on the work pool while
// `isWorking` and `status` show it; the store keeps no file of its own. One per
// application, created with the window's other stores; main thread only.
class GameStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)

public:
    struct GameProject {
        QString id;   // the game folder's full path, as `path`
        QString path;
        QString engine; // the manifest's engine, else the one the folder's files tell
        QString name;   // the manifest's name, else the folder's
        QString genre;  // the manifest's genre, else empty

        bool operator==(const GameProject&) const = default;
    };

    explicit GameStore(QObject* parent = nullptr);
    ~GameStore() override;

    const QList<GameProject>& projects() const { return m_projects; }
    const QString& status() const { return m_status; }
    bool isWorking() const { return m_working > 0; }

    // The Games folder of the projects folder, worked out afresh on every use.
    static QString gamesFolder();

    // Rebuilds the list from the Games folder (made when missing): every folder in it,
    // hidden ones too, in descending code-point order of their names. A folder that
    // cannot be read leaves the list as it was.
    void reloadFromDisk();

    // Writes a new game of `engine` (the selected card), named after `name` and `genre`,
    // under the Games folder, reloads the list and, when the game is ready, has every
    // game's documentation made.
    QCoro::Task<> create(QString engine, QString name, QString genre);
    // Asks for each listed game's documentation, which is made where it is missing.
    void ensureDocsForAllProjects();

    QCoro::Task<> buildROM(GameProject project);
    QCoro::Task<> debugROM(GameProject project);
    // Builds and launches the game as the engine in its manifest (read again now) plays.
    QCoro::Task<> play(GameProject project);
    QCoro::Task<> deployWindowsPort(GameProject project);

    // After the user confirms, removes the game's folder (or every listed one).
    QCoro::Task<> deleteProject(GameProject project);
    QCoro::Task<> deleteAllGames();

    // The engine of a folder without a readable manifest, from the files it holds.
    static QString detectEngine(const QString& path);

Q_SIGNALS:
    void projectsChanged();
    void statusChanged();
    void isWorkingChanged();

private:
    void setProjects(QList<GameProject> projects);
    void setStatus(const QString& status);
    // Actions may overlap: the store is working until the last one ends.
    void beginWork(const QString& status);
    void endWork(const QString& status);
    void reloadAfterPermissionRestored();
    // Asks the user with the button `acceptLabel` and "Cancel": whether they accepted.
    QCoro::Task<bool> confirm(QString title, QString message, QString acceptLabel);

    QList<GameProject> m_projects;
    QString m_status = QStringLiteral("Pick an engine and describe your game");
    int m_working = 0;
    // Stops the store's work on the pool when the store goes.
    CancelToken m_cancel;
};
