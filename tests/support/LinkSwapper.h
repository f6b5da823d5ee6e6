#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A job the agent left running, racing the file tools: on a thread of its own, until it
// goes, it turns `path` into a symbolic link to `linkTarget` and back as fast as it can.
// A folder is exchanged with a link beside it (one renameat2(RENAME_EXCHANGE) each
// time), so its content stays; a file is replaced by a new link and then by a new file
// holding `fileText`, each in one rename, so that what a tool wrote there (or removed)
// is swapped out again.
class LinkSwapper {
public:
    LinkSwapper(const QString& path, const QString& linkTarget, const QByteArray& fileText = "a file again")
        : m_path(QFile::encodeName(path)), m_target(QFile::encodeName(linkTarget)), m_text(fileText)
    {
        struct stat info {};
        m_folder = ::lstat(m_path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        ::unlink(spare("link").constData());
        if (m_folder)
            m_ready = ::symlink(m_target.constData(), spare("link").constData()) == 0;
        else
            m_ready = true;
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                if (m_folder ? exchange() : relink())
                    m_swaps.fetch_add(1);
                else
                    std::this_thread::yield();
            }
        });
    }
    ~LinkSwapper()
    {
        m_stop.store(true);
        m_thread.join();
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    bool ready() const { return m_ready; }
    // Returns once `path` was swapped at least `count` times, so that a test's loop runs
    // while the swaps do (no time is waited for, only the swaps).
    void awaitSwaps(int count) const
    {
        while (m_ready && m_swaps.load() < count)
            std::this_thread::yield();
    }

private:
    QByteArray spare(const char* kind) const { return m_path + ".swap-" + kind; }

    bool exchange() const
    {
        return ::renameat2(AT_FDCWD, m_path.constData(), AT_FDCWD, spare("link").constData(), RENAME_EXCHANGE) == 0;
    }

    bool relink() const
    {
        const QByteArray link = spare("link");
        const QByteArray file = spare("file");
        if (::symlink(m_target.constData(), link.constData()) != 0 || ::rename(link.constData(), m_path.constData()) != 0)
            return false;
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, m_text.constData(), size_t(m_text.size())) == m_text.size();
        ::close(fd);
        return written && ::rename(file.constData(), m_path.constData()) == 0;
    }

    QByteArray m_path;
    QByteArray m_target;
    QByteArray m_text;
    bool m_folder = false;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_swaps{0};
    std::thread m_thread;
};
