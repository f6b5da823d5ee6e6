#include "platform/HardLinkAliases.h"

#include "platform/NoFollowWalk.h"

#include <QFile>

#include <compare>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <sys/stat.h>

namespace HardLinkAliases {
namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const Identity&) const = default;
};

Identity identityOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino};
}

bool hasOtherLinks(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_nlink > 1;
}

// What the last search found of one file: every path of it, the hidden ones too, so that
// a later look can tell whether any of them changed.
struct Found {
    nlink_t links = 0;
    std::vector<QByteArray> paths;
};

struct Kept {
    std::mutex mutex;
    std::map<Identity, Found> files;
    int searches = 0;
};

Kept& kept()
{
    static Kept instance;
    return instance;
}

QList<QByteArray> encoded(const QStringList& paths)
{
    QList<QByteArray> bytes;
    for (const QString& path : paths) {
        QByteArray path8 = QFile::encodeName(path);
        while (path8.size() > 1 && path8.endsWith('/'))
            path8.chop(1);
        if (!path8.isEmpty())
            bytes << path8;
    }
    return bytes;
}

bool liesUnder(const QByteArray& path, const QByteArray& folder)
{
    if (folder == "/")
        return path.startsWith('/');
    return path.startsWith(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool liesUnderAny(const QByteArray& path, const QList<QByteArray>& folders)
{
    for (const QByteArray& folder : folders) {
        if (liesUnder(path, folder))
            return true;
    }
    return false;
}

// The regular files among `hidden` and in its folders that have other links, with their
// link counts.
std::map<Identity, nlink_t> linkedFiles(const QList<QByteArray>& hidden, const QList<QByteArray>& notHidden,
                                         qsizetype budget)
{
    std::map<Identity, nlink_t> linked;
    const auto note = [&linked](const QByteArray&, const char*, const struct stat& info) {
        if (hasOtherLinks(info))
            linked[identityOf(info)] = info.st_nlink;
    };
    QList<QByteArray> folders;
    for (const QByteArray& entry : hidden) {
        struct stat info {};
        if (::stat(entry.constData(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            folders << entry;
        else
            note(entry, nullptr, info);
    }
    NoFollowWalk::walk(
        folders, budget, [&notHidden](const QByteArray& path, const struct stat&) { return !liesUnderAny(path, notHidden); },
        note);
    return linked;
}

// Whether what was found of a file still holds: it has as many links as then, and every
// path found still names it.
bool stillHolds(const Found& found, Identity identity, nlink_t links)
{
    if (found.links != links)
        return false;
    for (const QByteArray& path : found.paths) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || identityOf(info) != identity)
            return false;
    }
    return true;
}

// One search under `roots` for every path of the files in `wanted`, which replaces what was
// kept of them.
void search(std::map<Identity, Found>& files, const std::map<Identity, nlink_t>& wanted,
            const QList<QByteArray>& roots, qsizetype budget)
{
    std::set<dev_t> devices;
    for (const auto& [identity, links] : wanted) {
        files[identity] = Found{links, {}};
        devices.insert(identity.device);
    }
    // A root inside another is looked at as part of it.
    QList<QByteArray> outer;
    for (const QByteArray& root : roots) {
        bool inside = false;
        for (const QByteArray& other : roots)
            inside = inside || (other != root && liesUnder(root, other));
        if (!inside && !outer.contains(root))
            outer << root;
    }
    NoFollowWalk::walk(
        outer, budget,
        // A hard link never crosses file systems: no other one needs looking into.
        [&devices](const QByteArray&, const struct stat& info) { return devices.count(info.st_dev) > 0; },
        [&](const QByteArray& folder, const char* name, const struct stat& info) {
            if (hasOtherLinks(info) && wanted.count(identityOf(info)))
                files[identityOf(info)].paths.push_back(folder + name);
        });
}

} // namespace

QStringList of(const QStringList& hidden, const QStringList& notHidden, const QStringList& roots, const Bounds& bounds)
{
    const QList<QByteArray> hiddenPaths = encoded(hidden);
    const std::map<Identity, nlink_t> linked = linkedFiles(hiddenPaths, encoded(notHidden), bounds.hiddenLooked);
    if (linked.empty())
        return {};
    Kept& state = kept();
    // One search at a time: a second caller waiting for the first finds its answer kept.
    const std::lock_guard lock(state.mutex);
    std::map<Identity, nlink_t> unknown;
    for (const auto& [identity, links] : linked) {
        const auto found = state.files.find(identity);
        if (found == state.files.end() || !stillHolds(found->second, identity, links))
            unknown[identity] = links;
    }
    if (!unknown.empty()) {
        search(state.files, unknown, encoded(roots), bounds.searchLooked);
        ++state.searches;
    }
    QStringList aliases;
    for (const auto& [identity, links] : linked) {
        for (const QByteArray& path : state.files[identity].paths) {
            if (!liesUnderAny(path, hiddenPaths))
                aliases << QFile::decodeName(path);
        }
    }
    return aliases;
}

int searchesMade()
{
    Kept& state = kept();
    const std::lock_guard lock(state.mutex);
    return state.searches;
}

} // namespace HardLinkAliases
