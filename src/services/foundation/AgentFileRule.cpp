#include "services/foundation/AgentFileRule.h"

#include "platform/BoundedFile.h"
#include "platform/FileIdentity.h"
#include "platform/MountAliases.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "services/foundation/AgentSandbox.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/OwnStateFolders.h"
#include "services/foundation/ProjectVaultGuard.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace AgentFileRule {

namespace {

// The hidden files' other names are looked for through this many entries at most: the
// keys and credential stores first (a few hundred entries), then DUZIVE's own folders.
constexpr qsizetype kLinkSearchEntries = 40'000;
// A folder of projects is looked into one level deep for their vaults, and only so far.
constexpr qsizetype kProjectsLookedAt = 1000;

const QString kVaultReason = QStringLiteral("the project's credential vault");
const QString kOtherReason = QStringLiteral("another program's credentials");

QString shownHome(const QString& path)
{
    const QString home = PlatformPaths::home();
    if (!home.isEmpty() && PathText::liesUnder(path, home) && path != home)
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// Why an entry of AgentSandbox::hiddenEntries() is there, from where it lies: the table
// knows its entries only as paths, and these are the three kinds it holds.
QString reasonOf(const QString& entry, const QStringList& own)
{
    if (own.contains(entry))
        return QStringLiteral("DUZIVE's own settings and data");
    if (PathText::liesUnder(entry, PathText::join(PlatformPaths::home(), QStringLiteral(".ssh"))))
        return QStringLiteral("a private SSH key");
    return kOtherReason;
}

QString refusalText(const QString& shown, const QString& why)
{
    return QStringLiteral("Error: refused to read ") + shown + QStringLiteral(": ") + why
        + QStringLiteral(". It is hidden from the agent, as from its commands; do not look for another way to it, "
                         "and ask the user if the task needs it.");
}

QString sameFileText(const QString& hidden, const QString& reason)
{
    return QStringLiteral("the same file as ") + shownHome(hidden) + QStringLiteral(" through a hard link: ") + reason;
}

QString absolute(const QString& normalised)
{
    return QDir::isAbsolutePath(normalised) ? normalised : QDir::cleanPath(QDir::current().absoluteFilePath(normalised));
}

// The hidden files with other names found under `roots` (hidden entries), walking only
// what the rule hides there: a work folder inside DUZIVE's own (the agent's build caches,
// whose package stores are all hard links) is not entered.
FileIdentity::LinkedFiles linkedUnder(const QStringList& roots, const QStringList& work)
{
    return FileIdentity::linkedFilesUnder(
        roots,
        [&](const QString& path) {
            return !OwnStateFolders::holds(path, roots, work) && !ProjectVaultGuard::isInsideVault(path);
        },
        kLinkSearchEntries);
}

// The rows of the table that are another name of a file the others hide (the table
// holds the hard links to hidden files it found, as plain paths) get that file's reason.
void nameHardLinks(QList<Row>& rows, const QStringList& work)
{
    QList<qsizetype> links;
    QStringList others;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto identity = FileIdentity::ofEntry(rows[i].entry);
        if (identity && identity->regular && identity->links > 1
            && rows[i].reason == kOtherReason)
            links << i;
        else
            others << rows[i].entry;
    }
    if (links.isEmpty())
        return;
    const FileIdentity::LinkedFiles linked = linkedUnder(others, work);
    for (const qsizetype i : links) {
        const QString origin = linked.files.value(FileIdentity::key(*FileIdentity::ofEntry(rows[i].entry)));
        for (const Row& row : std::as_const(rows)) {
            if (!origin.isEmpty() && row.sameAs.isEmpty() && PathText::liesUnder(origin, row.entry) && &row != &rows[i]) {
                rows[i].reason = row.reason;
                rows[i].sameAs = origin;
                break;
            }
        }
    }
}

struct Entry {
    Row row;
    QString real; // the entry with its links resolved
    int order = 0; // where its walk comes: the keys and stores, DUZIVE's folders, other names
};

} // namespace

struct Snapshot::State {
    QList<Entry> entries;
    QStringList work; // the work folders inside DUZIVE's own, as written and resolved
    mutable std::optional<FileIdentity::LinkedFiles> linked;
    mutable QHash<QByteArray, QString> linkedReasons;

    // The row that hides `path` (given as written and as resolved), or nothing.
    const Entry* hiding(const QString& path, const QString& real) const
    {
        for (const Entry& entry : entries) {
            if (OwnStateFolders::holds(path, {entry.row.entry}, work)
                || (!real.isEmpty() && OwnStateFolders::holds(real, {entry.real}, work)))
                return &entry;
        }
        return nullptr;
    }

    // Why `path` (given as written and as resolved) is hidden: the row's reason, and
    // the reason with the entry it lies in, as a refusal says it.
    struct Why {
        QString reason;
        QString said;
    };
    std::optional<Why> reasonAt(const QString& path, const QString& real) const
    {
        if (ProjectVaultGuard::isInsideVault(path) || (!real.isEmpty() && ProjectVaultGuard::isInsideVault(real)))
            return Why{kVaultReason, kVaultReason};
        if (const Entry* entry = hiding(path, real)) {
            const Row& row = entry->row;
            return Why{row.reason, row.sameAs.isEmpty()
                                       ? row.reason + QStringLiteral(" (") + shownHome(row.entry) + u')'
                                       : sameFileText(row.sameAs, row.reason)};
        }
        return std::nullopt;
    }

    // reasonAt() of a normalised path as a tool names it (relative to the current folder).
    std::optional<Why> reasonFor(const QString& normalised) const
    {
        if (normalised.isEmpty())
            return std::nullopt;
        const QString full = absolute(normalised);
        return reasonAt(full, WorkspaceBoundaryGuard::realPath(full));
    }

    // reasonFor() of a path as a tool is given it, with the path a refusal names:
    // normalised, else as given, since the normalisation moves paths of other installs
    // to this one's.
    std::optional<std::pair<QString, Why>> reasonGiven(const QString& path) const
    {
        const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
        if (auto why = reasonFor(normalised))
            return std::pair{normalised, *why};
        const QString given = DuziveInstallLayout::plainPath(path);
        if (given == normalised)
            return std::nullopt;
        if (auto why = reasonFor(given))
            return std::pair{given, *why};
        return std::nullopt;
    }

    void findLinked() const
    {
        if (linked)
            return;
        QStringList roots;
        // The keys and credential stores before DUZIVE's folders, which may be large, and
        // the hidden files' known other names last, so that a file is named as itself.
        for (int order : {0, 1, 2}) {
            for (const Entry& entry : entries) {
                if (entry.order == order && !roots.contains(entry.real))
                    roots << entry.real;
            }
        }
        for (const QString& folder : OwnStateFolders::workFolders() + WorkspaceBoundaryGuard::writableRoots()) {
            roots << PathText::join(folder, QLatin1String(ProjectVaultGuard::kFolderName));
            const QFileInfoList children =
                QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
            for (qsizetype i = 0; i < children.size() && i < kProjectsLookedAt; ++i)
                roots << PathText::join(children[i].absoluteFilePath(), QLatin1String(ProjectVaultGuard::kFolderName));
        }
        linked = linkedUnder(roots, work);
        for (auto it = linked->files.cbegin(); it != linked->files.cend(); ++it)
            linkedReasons.insert(it.key(), reasonAt(it.value(), it.value()).value_or(Why{}).reason);
    }
};

QList<Row> hiddenTable()
{
    const QStringList own = OwnStateFolders::ownFolders();
    QList<Row> rows;
    QStringList resolved;
    for (const QString& entry : AgentSandbox::hiddenEntries()) {
        rows.append({entry, reasonOf(entry, own), QString()});
        const QString canonical = QFileInfo(entry).canonicalFilePath();
        resolved << (canonical.isEmpty() ? entry : canonical);
    }
    nameHardLinks(rows, OwnStateFolders::workFolders());
    // A second mount of the same files reaches an entry under another path, as the
    // sandbox's own table knows.
    const QByteArray mounts = MountAliases::currentTable();
    if (MountAliases::in(mounts, resolved).isEmpty())
        return rows;
    const qsizetype listed = rows.size();
    for (qsizetype i = 0; i < listed; ++i) {
        for (const QString& alias : MountAliases::in(mounts, {resolved[i]}))
            rows.append({alias, rows[i].reason, rows[i].sameAs});
    }
    return rows;
}

Snapshot::Snapshot() : m_state(std::make_unique<State>())
{
    const QStringList own = OwnStateFolders::ownFolders();
    for (const Row& row : hiddenTable()) {
        const QString real = WorkspaceBoundaryGuard::realPath(row.entry);
        const int order = !row.sameAs.isEmpty() ? 2 : own.contains(row.entry) ? 1 : 0;
        m_state->entries.append({row, real.isEmpty() ? row.entry : real, order});
    }
    for (const QString& folder : OwnStateFolders::workFolders()) {
        m_state->work << folder;
        const QString real = WorkspaceBoundaryGuard::realPath(folder);
        if (!real.isEmpty() && real != folder)
            m_state->work << real;
    }
}

Snapshot::~Snapshot() = default;

std::optional<QString> Snapshot::readRefusal(const QString& path) const
{
    if (const auto why = m_state->reasonGiven(path))
        return refusalText(why->first, why->second.said);
    return std::nullopt;
}

std::optional<QString> Snapshot::hiddenReason(const QString& path) const
{
    if (const auto why = m_state->reasonGiven(path))
        return why->second.reason;
    return std::nullopt;
}

std::optional<QString> Snapshot::openedRefusal(int fd, const QString& shown) const
{
    const QString real = FileIdentity::openedPath(fd);
    if (!real.isEmpty()) {
        if (const auto why = m_state->reasonAt(real, real))
            return refusalText(shown, why->said);
    }
    const std::optional<FileIdentity::Identity> identity = FileIdentity::ofOpened(fd);
    return identity ? identityRefusal(*identity, shown) : std::nullopt;
}

std::optional<QString> Snapshot::identityRefusal(const FileIdentity::Identity& identity, const QString& shown) const
{
    // A file with one name is reached only by that name, which the path rule judged.
    if (!identity.regular || identity.links <= 1)
        return std::nullopt;
    m_state->findLinked();
    const QByteArray key = FileIdentity::key(identity);
    const auto found = m_state->linked->files.constFind(key);
    if (found == m_state->linked->files.cend())
        return std::nullopt;
    return refusalText(shown, sameFileText(found.value(), m_state->linkedReasons.value(key)));
}

QStringList Snapshot::entriesWithin(const QString& folder) const
{
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(folder);
    if (normalised.isEmpty())
        return {};
    const QString full = absolute(normalised);
    const QString real = WorkspaceBoundaryGuard::realPath(full);
    QStringList within;
    const auto add = [&](const QString& entry, const QString& base) {
        if (base.isEmpty() || !PathText::liesUnder(entry, base))
            return;
        const QString spelt = normalised + entry.mid(base.size());
        if (!within.contains(spelt))
            within << spelt;
    };
    for (const Entry& entry : m_state->entries) {
        add(entry.row.entry, full);
        add(entry.real, real);
    }
    return within;
}

QList<quint64> Snapshot::linkedHiddenInodes() const
{
    m_state->findLinked();
    return m_state->linked->inodes;
}

std::optional<QString> hiddenReason(const QString& path)
{
    return Snapshot().hiddenReason(path);
}

std::optional<QString> readRefusal(const QString& path)
{
    return Snapshot().readRefusal(path);
}

std::optional<QString> openedRefusal(int fd, const QString& shown)
{
    return Snapshot().openedRefusal(fd, shown);
}

OpenedForAgent::~OpenedForAgent()
{
    if (fd >= 0)
        ::close(fd);
}

OpenedForAgent::OpenedForAgent(OpenedForAgent&& other) noexcept
    : fd(std::exchange(other.fd, -1)), refusal(std::move(other.refusal))
{
}

OpenedForAgent Snapshot::open(const QString& path) const
{
    OpenedForAgent opened;
    // A refusal by path first: a hidden file that is missing is still refused, and the
    // refusal names it as the tool was given it.
    opened.refusal = readRefusal(path);
    if (opened.refusal)
        return opened;
    const QString normalised = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (normalised.isEmpty())
        return opened;
    opened.fd = ::open(QFile::encodeName(normalised).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened.fd < 0)
        return opened;
    opened.refusal = openedRefusal(opened.fd, normalised);
    if (opened.refusal)
        ::close(std::exchange(opened.fd, -1));
    return opened;
}

ReadForAgent Snapshot::readBytes(const QString& path, qint64 maxBytes) const
{
    const OpenedForAgent opened = open(path);
    if (opened.refusal)
        return {std::nullopt, opened.refusal};
    return {BoundedFile::readOpened(opened.fd, maxBytes), std::nullopt};
}

OpenedForAgent openForAgent(const QString& path)
{
    return Snapshot().open(path);
}

ReadForAgent readForAgent(const QString& path, qint64 maxBytes)
{
    return Snapshot().readBytes(path, maxBytes);
}

} // namespace AgentFileRule
