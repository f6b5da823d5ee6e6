#include "platform/MountAliases.h"

#include "platform/PathText.h"

#include <QFile>

#include <vector>

namespace MountAliases {
namespace {

struct Mount {
    QByteArray device; // "major:minor"
    QString root;      // the folder of the file system that is mounted
    QString point;     // where it is mounted
};

// The table writes a space, a tab, a newline and a backslash in a path as \040, \011,
// \012 and \134.
QString decoded(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            bytes.append(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            bytes.append(field[i]);
        }
    }
    return QString::fromUtf8(bytes);
}

std::vector<Mount> mounts(const QByteArray& mountInfo)
{
    std::vector<Mount> table;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        table.push_back({fields[2], decoded(fields[3]), decoded(fields[4])});
    }
    return table;
}

// Whether `folder` is `path` or holds it ("/" holds every path).
bool holds(const QString& folder, const QString& path)
{
    return folder == QLatin1String("/") ? path.startsWith(folder) : PathText::liesUnder(path, folder);
}

// The part of `path` below `folder`, which holds it: "" for the folder itself, else a
// text that begins with "/".
QString below(const QString& path, const QString& folder)
{
    return folder == QLatin1String("/") ? (path == folder ? QString() : path) : path.mid(folder.size());
}

// `rest` (a result of below()) placed under `folder`.
QString beneath(const QString& folder, const QString& rest)
{
    if (folder == QLatin1String("/"))
        return rest.isEmpty() ? folder : rest;
    return folder + rest;
}

// The mount `path` is reached through: the one with the longest mount point that holds
// it; of mounts stacked on one point the last, which lies on top.
const Mount* holder(const std::vector<Mount>& table, const QString& path)
{
    const Mount* found = nullptr;
    for (const Mount& mount : table) {
        if (holds(mount.point, path) && (!found || mount.point.size() >= found->point.size()))
            found = &mount;
    }
    return found;
}

} // namespace

QStringList in(const QByteArray& mountInfo, const QStringList& paths)
{
    const std::vector<Mount> table = mounts(mountInfo);
    QStringList aliases;
    for (const QString& path : paths) {
        const Mount* own = holder(table, path);
        if (!own)
            continue;
        const QString inFileSystem = beneath(own->root, below(path, own->point));
        for (const Mount& other : table) {
            if (&other == own || other.device != own->device || !holds(other.root, inFileSystem))
                continue;
            const QString alias = beneath(other.point, below(inFileSystem, other.root));
            if (alias != path && !paths.contains(alias) && !aliases.contains(alias))
                aliases << alias;
        }
    }
    return aliases;
}

QByteArray currentTable()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

} // namespace MountAliases
