#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>

class QFileSystemWatcher;

// Tells the workspace which of the folders its tree lists changed on disk, whoever
// changed them: a command the agent ran, a build, the user in another program. The
// system reports each folder whose entries came, went or were renamed; the reports of a
// burst (a scaffold or a build writing hundreds of files) are gathered and handed on
// together once the folders have been quiet for a moment, or at the latest after a
// second while they never are. Main thread only; the system's watch is cheap there and
// nothing here reads the disk beyond it.
class WorkspaceFolderWatcher : public QObject {
    Q_OBJECT
public:
    // At most this many folders are watched (the system's watches are shared by every
    // program of the user): the folders nearest the tree's root, which the user sees.
    static constexpr int kMostWatchedFolders = 2048;
    static constexpr std::chrono::milliseconds kQuietPeriod{150};
    static constexpr std::chrono::milliseconds kLongestWait{1000};

    explicit WorkspaceFolderWatcher(QObject* parent = nullptr);

    // Watches exactly `folders` from now on (the first kMostWatchedFolders of them);
    // reports gathered for folders no longer watched are dropped. Returns the folders
    // watched now that the system did not watch before (new ones, and ones it forgot
    // because they were deleted and made again): what changed in them before the watch
    // began was never reported, so the caller lists each of them once more.
    QStringList watch(const QStringList& folders);
    QStringList watched() const;
    // Reports these folders once more a second from now, as if they had changed: the
    // system drops the reports that come while its queue is full (tens of thousands of
    // entries written while the window was busy), so a folder that changed a lot is
    // listed again once things are quiet, in case the end of its burst went unreported.
    void confirmLater(const QStringList& folders);

Q_SIGNALS:
    // The folders that changed since the last report, each once.
    void foldersChanged(const QStringList& folders);

private:
    void noteChange(const QString& folder);
    void report();

    QFileSystemWatcher* m_watcher = nullptr;
    QSet<QString> m_watched;
    QStringList m_changed;
    QSet<QString> m_changedSet;
    QTimer m_quiet;
    QTimer m_deadline;
    QSet<QString> m_toConfirm;
    QTimer m_confirm;
};
