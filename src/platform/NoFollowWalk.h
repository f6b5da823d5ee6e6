#pragma once

#include <QByteArray>
#include <QList>

#include <cstring>
#include <deque>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A bounded walk of folders that never goes through a symbolic link, for the rules that
// look for a file by its identity (its other hard links). Every entry under `roots` is
// looked at, breadth first (the roots themselves are opened as named, links included),
// until `budget` entries have been looked at; `budget` is what is left afterwards, so that
// several walks can share one. `enter(path, info)` says whether a folder is looked into;
// `visit(prefix, name, info)` gets every other entry that is a regular file (or whose kind
// the listing does not say), its path made only where it is wanted. Worker threads only.
namespace NoFollowWalk {

template <typename Enter, typename Visit>
void walk(const QList<QByteArray>& roots, qsizetype& budget, Enter enter, Visit visit)
{
    struct Folder {
        QByteArray path;
        bool root;
    };
    std::deque<Folder> folders;
    for (const QByteArray& root : roots)
        folders.push_back({root, true});
    while (!folders.empty() && budget > 0) {
        const Folder folder = std::move(folders.front());
        folders.pop_front();
        const int fd =
            ::open(folder.path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (folder.root ? 0 : O_NOFOLLOW));
        if (fd < 0)
            continue;
        DIR* listing = ::fdopendir(fd);
        if (!listing) {
            ::close(fd);
            continue;
        }
        const QByteArray prefix = folder.path.endsWith('/') ? folder.path : folder.path + '/';
        while (budget > 0) {
            const dirent* entry = ::readdir(listing);
            if (!entry)
                break;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            --budget;
            // Links, sockets and devices are neither folders nor linked files.
            if (entry->d_type != DT_DIR && entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
                continue;
            struct stat info {};
            if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(info.st_mode)) {
                QByteArray path = prefix + name;
                if (enter(path, info))
                    folders.push_back({std::move(path), false});
            } else {
                visit(prefix, name, info);
            }
        }
        ::closedir(listing);
    }
}

} // namespace NoFollowWalk
