#include "services/workspace/ProjectVault.h"

#include "platform/AtomicFileLeftovers.h"
#include "platform/AtomicFileWriter.h"
#include "platform/BoundedFile.h"
#include "platform/Crypto.h"
#include "platform/JsonFile.h"
#include "platform/NotificationHub.h"
#include "services/foundation/ProjectVaultGuard.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/workspace/VaultKeychain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <mutex>

namespace ProjectVault {

namespace {

// A vault holds a handful of credentials; anything this large is no vault.
constexpr qint64 kVaultFileLimit = 16 * 1024 * 1024;
constexpr int kVaultSealedMinimum = Crypto::kNonceSize + Crypto::kTagSize;

// One vault operation at a time in this process: an upsert reads, changes and writes the
// whole file, and a save between its read and its write would be lost.
std::mutex& vaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Without a folder there is no vault: its file would land at "/.vault", and its key would
// be shared by every caller that passes nothing.
bool vaultHasRoot(const QString& projectRoot)
{
    return !WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot).isEmpty();
}

QString vaultFolder(const QString& projectRoot)
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot) + u'/' + QLatin1String(ProjectVaultGuard::kFolderName);
}

std::optional<QList<VaultEntry>> vaultDecodeMap(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject map = document.object();
    if (!map.value(QStringLiteral("version")).isDouble() || !map.value(QStringLiteral("entries")).isArray())
        return std::nullopt;
    QList<VaultEntry> entries;
    for (const QJsonValue& value : map.value(QStringLiteral("entries")).toArray()) {
        if (!value.isObject())
            return std::nullopt;
        std::optional<VaultEntry> entry = VaultEntry::fromJson(value.toObject());
        if (!entry)
            return std::nullopt;
        entries.append(*entry);
    }
    return entries;
}

// What the sealed file holds: no file, entries, or a file this key cannot open.
struct VaultRead {
    bool fileExists = false;
    std::optional<QList<VaultEntry>> entries;
};

// A save killed before its rename leaves a whole sealed copy beside the vault, and saves
// killed again and again would gather them. The first read of this process tidies the
// folder: beside a vault file every copy goes; without one, the newest copy that this key
// opens becomes the vault (it is what the last save wrote), and the rest go. Callers hold
// the vault lock.
void vaultTidy(const QString& projectRoot, const QByteArray& key)
{
    static QSet<QString> tidied;
    const QString folder = vaultFolder(projectRoot);
    if (tidied.contains(folder))
        return;
    tidied.insert(folder);
    const QString path = encryptedMapPath(projectRoot);
    if (!QFileInfo::exists(path)) {
        if (const std::optional<QString> copy = AtomicFileLeftovers::newestLeftover(path)) {
            const std::optional<QByteArray> blob = BoundedFile::read(*copy, kVaultFileLimit);
            if (blob && blob->size() >= kVaultSealedMinimum && Crypto::open(*blob, key))
                QFile::rename(*copy, path);
        }
    }
    AtomicFileLeftovers::sweep(folder, AtomicFileLeftovers::processStart(), 0);
}

VaultRead vaultReadSealed(const QString& projectRoot, const QByteArray& key)
{
    vaultTidy(projectRoot, key);
    VaultRead read;
    const std::optional<QByteArray> blob = BoundedFile::read(encryptedMapPath(projectRoot), kVaultFileLimit);
    if (!blob)
        return read;
    read.fileExists = true;
    if (blob->size() < kVaultSealedMinimum)
        return read;
    if (const std::optional<QByteArray> plain = Crypto::open(*blob, key))
        read.entries = vaultDecodeMap(*plain);
    return read;
}

bool vaultSave(const QList<VaultEntry>& entries, const QString& projectRoot, const QByteArray& key)
{
    const QString folder = vaultFolder(projectRoot);
    if (!QDir().mkpath(folder))
        return false;
    QJsonArray array;
    for (const VaultEntry& entry : entries)
        array.append(entry.toJson());
    const QJsonObject map{{QStringLiteral("version"), 1}, {QStringLiteral("entries"), array}};
    const QByteArray sealed = Crypto::seal(QJsonDocument(map).toJson(QJsonDocument::Compact), key);
    if (sealed.isEmpty() || !AtomicFileWriter::write(encryptedMapPath(projectRoot), sealed, AtomicFileWriter::Mode::Private))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString vaultPlainMapPath(const QString& projectRoot)
{
    return vaultFolder(projectRoot) + QStringLiteral("/credentials.map.json");
}

// A plain map beside the vault is never taken in on its own: any program that can write
// into the project could have put it there, with credentials of its choosing. It stays
// where it is, untouched, and the log says so once per file and run.
void vaultNoteStrayPlainMap(const QString& projectRoot)
{
    const QString plain = vaultPlainMapPath(projectRoot);
    if (!QFileInfo::exists(plain))
        return;
    static QSet<QString> noted; // under vaultMutex()
    if (noted.contains(plain))
        return;
    noted.insert(plain);
    StudioLog::warn(QStringLiteral("Project vault: %1 was not imported. DUZIVE takes no credentials from a plain "
                                   "file it did not seal itself; the file is left in place.")
                        .arg(plain));
}

QString vaultLowered(const std::optional<QString>& text)
{
    return text ? text->toLower() : QString();
}

// The entries a change starts from. A sealed file this key cannot open (another key,
// changed bytes) is renamed aside first, never deleted, so the change can be saved while
// whatever the other key opens is kept; from then on it reads as no file at all. None
// when it could not be moved.
std::optional<QList<VaultEntry>> vaultEntriesForChange(const QString& projectRoot, const QByteArray& key)
{
    vaultNoteStrayPlainMap(projectRoot);
    const VaultRead read = vaultReadSealed(projectRoot, key);
    if (read.entries)
        return *read.entries;
    if (!read.fileExists)
        return QList<VaultEntry>();
    if (JsonFile::setAside(encryptedMapPath(projectRoot)).isEmpty())
        return std::nullopt;
    return QList<VaultEntry>();
}

// Runs `change` with the vault key of `projectRoot` (made on first use) under the vault
// lock; false without a project root or a key, else what `change` answers.
template <typename Change>
bool vaultChange(const QString& projectRoot, Change change)
{
    if (!vaultHasRoot(projectRoot))
        return false;
    bool changed = false;
    {
        std::lock_guard lock(vaultMutex());
        const std::optional<QByteArray> key = VaultKeychain::loadOrCreateKey(projectRoot);
        changed = key && change(*key);
    }
    // Told outside the lock: a listing that reads the vault again must not wait on it.
    if (changed)
        NotificationHub::shared().post(QString::fromLatin1(changedNotification),
                                       {{QStringLiteral("projectRoot"), projectRoot}});
    return changed;
}

} // namespace

QString encryptedMapPath(const QString& projectRoot)
{
    return vaultFolder(projectRoot) + QStringLiteral("/credentials.map.enc");
}

std::optional<QString> strayPlainMapPath(const QString& projectRoot)
{
    if (!vaultHasRoot(projectRoot))
        return std::nullopt;
    const QString plain = vaultPlainMapPath(projectRoot);
    return QFileInfo::exists(plain) ? std::optional<QString>(plain) : std::nullopt;
}

QList<VaultEntry> loadEntries(const QString& projectRoot)
{
    if (!vaultHasRoot(projectRoot))
        return {};
    std::lock_guard lock(vaultMutex());
    const std::optional<QByteArray> key = VaultKeychain::loadOrCreateKey(projectRoot);
    if (!key)
        return {};
    vaultNoteStrayPlainMap(projectRoot);
    return vaultReadSealed(projectRoot, *key).entries.value_or(QList<VaultEntry>());
}

bool saveEntries(const QList<VaultEntry>& entries, const QString& projectRoot)
{
    return vaultChange(projectRoot, [&](const QByteArray& key) { return vaultSave(entries, projectRoot, key); });
}

bool matches(const VaultEntry& existing, const VaultEntry& incoming)
{
    if (existing.host && incoming.host && existing.host->toLower() == incoming.host->toLower()) {
        const QString a = vaultLowered(existing.username);
        const QString b = vaultLowered(incoming.username);
        if (a == b || a.isEmpty() || b.isEmpty())
            return true;
        // Two different logins on one host are still one credential when the user gave
        // them the same name: the name decides, as it does for every other pair.
    }
    return existing.name.toLower() == incoming.name.toLower();
}

bool upsert(const VaultEntry& entry, const QString& projectRoot)
{
    return vaultChange(projectRoot, [&](const QByteArray& key) {
        std::optional<QList<VaultEntry>> loaded = vaultEntriesForChange(projectRoot, key);
        if (!loaded)
            return false;
        QList<VaultEntry> entries = std::move(*loaded);

        qsizetype at = -1;
        for (qsizetype i = 0; i < entries.size() && at < 0; ++i) {
            if (entries.at(i).id == entry.id)
                at = i;
        }
        for (qsizetype i = 0; i < entries.size() && at < 0; ++i) {
            if (matches(entries.at(i), entry))
                at = i;
        }
        if (at >= 0)
            entries[at] = entry;
        else
            entries.append(entry);
        return vaultSave(entries, projectRoot, key);
    });
}

bool removeEntry(const QString& id, const QString& projectRoot)
{
    return vaultChange(projectRoot, [&](const QByteArray& key) {
        QList<VaultEntry> entries = vaultReadSealed(projectRoot, key).entries.value_or(QList<VaultEntry>());
        const qsizetype removed = entries.removeIf([&id](const VaultEntry& stored) { return stored.id == id; });
        return removed == 0 || vaultSave(entries, projectRoot, key);
    });
}

} // namespace ProjectVault
