#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The private temporary folder of a sandboxed command: "duzive-run-<pid>-XXXXXX" in the
// temporary folder, owner-only, where <pid> is the process that made it. The name is what
// lets a later start tell the folders of a DUZIVE (or a test program) that was killed
// from those of one still running beside it: a folder whose maker has ended is nobody's.
// A process id names a process only in its own process namespace, so the maker also holds
// a lock on the folder until it is removed (the system drops it when the maker ends,
// however it ends): a folder is abandoned only when its maker is gone and its lock free.
//
// It is removed when its last holder lets go (SandboxLifetime.h holds it for as long as
// anything of its sandbox runs), with TreeRemoval: a job may have left links in it, which
// are unlinked and never entered. The removal runs on the work pool, never on the calling
// thread's time: the main thread, or a command's answer, does not wait for it.
class CommandTempFolder {
public:
    // Makes a fresh folder in `base`; null, and `error` set, when it cannot be made.
    static std::shared_ptr<CommandTempFolder> make(const QString& base, QString& error);

    ~CommandTempFolder();
    CommandTempFolder(const CommandTempFolder&) = delete;
    CommandTempFolder& operator=(const CommandTempFolder&) = delete;

    const QString& path() const { return m_path; }

    // What every such folder's name begins with.
    static constexpr char kNamePrefix[] = "duzive-run-";

    // The process that made the folder called `name`; none for a name make() did not give.
    static std::optional<qint64> makerOf(const QByteArray& name);

    // Whether the folder opened as `folderFd` (a descriptor of its own) is free of its
    // maker's lock. When it is, `folderFd` holds the lock itself until it is closed, so
    // that no one else takes the folder meanwhile.
    static bool claimAbandoned(int folderFd);

private:
    CommandTempFolder(QString path, int lockFd) : m_path(std::move(path)), m_lockFd(lockFd) {}

    QString m_path;
    int m_lockFd; // the maker's lock, held until the folder is removed
};
