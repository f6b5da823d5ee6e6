#include "services/files/FileOperations.h"

#include "platform/AtomicFileWriter.h"
#include "platform/BeneathRoot.h"
#include "platform/ErrnoText.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/TreeRemoval.h"
#include "services/foundation/AgentFileRule.h"
#include "services/foundation/ProjectVaultGuard.h"
#include "services/foundation/RunningBundle.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/AgentFilePlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOperations {

namespace {

bool existsOrIsLink(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The path with every symbolic link of its existing part resolved, so that two spellings
// of one place compare equal.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isSymLink())
        return info.canonicalFilePath();
    const QString parent = PathText::parent(path);
    const QString parentResolved = QFileInfo(parent).exists() ? QFileInfo(parent).canonicalFilePath() : parent;
    return PathText::join(parentResolved, PathText::lastComponent(path));
}

// Why the two paths must not be used together, or nothing.
std::optional<QString> overlap(const QString& source, const QString& destination)
{
    const QString from = resolved(source);
    const QString to = resolved(destination);
    if (from == to)
        return QStringLiteral("source and destination are the same item");
    if (PathText::liesUnder(to, from))
        return QStringLiteral("a folder cannot be placed inside itself");
    if (PathText::liesUnder(from, to))
        return QStringLiteral("the destination holds the source");
    return std::nullopt;
}

using ProcessRunner::FileDescriptor;

tl::expected<void, QString> removeItem(const QString& path)
{
    if (!TreeRemoval::remove(path))
        return {};
    return tl::unexpected(QStringLiteral("\"%1\" couldn't be removed.").arg(PathText::lastComponent(path)));
}

tl::expected<void, QString> copyItem(const QString& source, const QString& destination)
{
    const QFileInfo info(source);
    if (info.isDir() && !info.isSymLink())
        return RunningBundle::copyFolder(source, destination);
    QFile file(source);
    if (file.copy(destination))
        return {};
    return tl::unexpected(file.errorString());
}

// A free hidden name beside the entry `name` for staging a new item or setting an old one
// aside.
QString stagingName(const QString& name, const char* purpose)
{
    return QStringLiteral(".%1.%2-%3").arg(name, QLatin1String(purpose), QUuid::createUuid().toString(QUuid::Id128).left(12));
}

QString siblingTemporary(const QString& path, const char* purpose)
{
    return PathText::join(PathText::parent(path), stagingName(PathText::lastComponent(path), purpose));
}

tl::expected<void, QString> renameAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to, int* code = nullptr)
{
    if (::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0)
        return {};
    const int saved = errno;
    if (code)
        *code = saved;
    return tl::unexpected(ProcessRunner::errnoText(saved));
}

bool presentAt(int folderFd, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Puts the staged entry in place of the entry `name` of `folderFd`, which may exist: the
// old one is set aside first and only removed once the new one stands. Each step is a
// rename in the open folders, so neither name is resolved through a link.
tl::expected<void, QString> replaceAt(int stagedFolder, const QByteArray& staged, int folderFd, const QByteArray& name)
{
    if (!presentAt(folderFd, name))
        return renameAt(stagedFolder, staged, folderFd, name);
    const QByteArray aside = QFile::encodeName(stagingName(QFile::decodeName(name), "replaced"));
    if (tl::expected<void, QString> setAside = renameAt(folderFd, name, folderFd, aside); !setAside)
        return setAside;
    if (tl::expected<void, QString> placed = renameAt(stagedFolder, staged, folderFd, name); !placed) {
        (void)renameAt(folderFd, aside, folderFd, name);
        return placed;
    }
    TreeRemoval::removeAt(folderFd, aside);
    return {};
}

tl::expected<void, QString> replaceWith(const QString& staged, const QString& destination)
{
    const auto folderOf = [](const QString& path) {
        return FileDescriptor(::open(QFile::encodeName(PathText::parent(path)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    };
    const FileDescriptor stagedFolder = folderOf(staged);
    const FileDescriptor folder = folderOf(destination);
    if (!stagedFolder.isOpen() || !folder.isOpen())
        return tl::unexpected(ProcessRunner::errnoText(errno));
    return replaceAt(stagedFolder.get(), QFile::encodeName(PathText::lastComponent(staged)), folder.get(),
                     QFile::encodeName(PathText::lastComponent(destination)));
}

// The parent folder of an entry the agent's operation changes, opened below its
// writable root without following a link (AgentFilePlace), and the entry's name.
struct PlacedEntry {
    FileDescriptor folder;
    QByteArray name;
};

tl::expected<PlacedEntry, QString> placeEntry(const QString& path, bool create)
{
    const AgentFilePlace place(path, create);
    if (place.failure())
        return tl::unexpected(*place.failure());
    if (place.relative().isEmpty())
        return tl::unexpected(path + QStringLiteral(" is a workspace folder itself"));
    BeneathRoot::Parent parent = place.root().openParent(place.relative(), create);
    if (parent.failure)
        return tl::unexpected(place.failureText(*parent.failure));
    return PlacedEntry{std::move(parent.folder), parent.name};
}

// A tree deeper than this (made to exhaust the descriptors) is not copied.
constexpr int kDeepest = 256;

tl::expected<void, QString> copyOpenedFolder(int sourceFd, int folderFd, const QByteArray& name, const QString& shown,
                                             const AgentFileRule::Snapshot& rule, int depth);

// Copies the entry `sourceName` of the open folder `sourceFolder` to the new entry `name`
// of `folderFd`, never following a link on either side: a link is copied as a link.
tl::expected<void, QString> copyEntryAt(int sourceFolder, const QByteArray& sourceName, int folderFd, const QByteArray& name,
                                        const QString& shown, const AgentFileRule::Snapshot& rule, int depth)
{
    struct stat info {};
    if (::fstatat(sourceFolder, sourceName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return tl::unexpected(ProcessRunner::errnoText(errno) + QStringLiteral(": ") + shown);
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(sourceFolder, sourceName.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size()
            || ::symlinkat(target.left(length).constData(), folderFd, name.constData()) != 0)
            return tl::unexpected(QStringLiteral("The link \"%1\" couldn't be copied.").arg(PathText::lastComponent(shown)));
        return {};
    }
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
        return tl::unexpected(
            QStringLiteral("\"%1\" couldn't be copied: it is no file, folder or link.").arg(PathText::lastComponent(shown)));
    const FileDescriptor source(BeneathRoot::openBelow(
        sourceFolder, sourceName, S_ISDIR(info.st_mode) ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK));
    if (!source.isOpen())
        return tl::unexpected(ProcessRunner::errnoText(errno) + QStringLiteral(": ") + shown);
    // A project's vault travels with the project it is copied in: its copy, named so
    // too, is as hidden as it is, and useless without its key.
    if (std::optional<QString> refusal = rule.openedRefusal(source.get(), shown);
        refusal && !ProjectVaultGuard::isInsideVault(shown))
        return tl::unexpected(*refusal);
    if (S_ISDIR(info.st_mode))
        return copyOpenedFolder(source.get(), folderFd, name, shown, rule, depth + 1);
    return AtomicFileWriter::copyAt(folderFd, name, source.get(), shown);
}

// Copies the open folder `sourceFd` and everything in it to the new folder `name` of
// `folderFd`, each entry read and made relative to its open folder.
tl::expected<void, QString> copyOpenedFolder(int sourceFd, int folderFd, const QByteArray& name, const QString& shown,
                                             const AgentFileRule::Snapshot& rule, int depth)
{
    const auto folderFailure = [&shown] {
        return tl::expected<void, QString>(tl::unexpect, QStringLiteral("The folder \"%1\" couldn't be copied.").arg(PathText::lastComponent(shown)));
    };
    struct stat info {};
    if (depth > kDeepest || ::fstat(sourceFd, &info) != 0 || ::mkdirat(folderFd, name.constData(), 0700) != 0)
        return folderFailure();
    const FileDescriptor copy(BeneathRoot::openBelow(folderFd, name, O_RDONLY | O_DIRECTORY));
    // Read from a duplicate: the names come from the descriptor that was checked.
    FileDescriptor duplicate(::fcntl(sourceFd, F_DUPFD_CLOEXEC, 0));
    DIR* listing = duplicate.isOpen() ? ::fdopendir(duplicate.get()) : nullptr;
    if (listing)
        duplicate.release(); // closedir() closes it
    tl::expected<void, QString> copied = copy.isOpen() && listing ? tl::expected<void, QString>() : folderFailure();
    while (copied && listing) {
        const dirent* entry = ::readdir(listing);
        if (!entry)
            break;
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != "..")
            copied = copyEntryAt(sourceFd, entryName, copy.get(), entryName,
                                 PathText::join(shown, QFile::decodeName(entryName)), rule, depth);
    }
    if (listing)
        ::closedir(listing);
    // A mode that cannot be set has no words of its own: the operation says the file
    // system refused it.
    if (copied && ::fchmod(copy.get(), info.st_mode & 07777) != 0)
        return tl::unexpected(QString());
    return copied;
}

// Copies `source` (followed where it is a link: reading the user's files is allowed)
// to `destination`, staged beside it below its writable root and then put in its place.
// What is read is checked on the descriptor read, against the agent's read rule.
tl::expected<void, QString> copyInto(const QString& source, const QString& destination)
{
    tl::expected<PlacedEntry, QString> placed = placeEntry(destination, true);
    if (!placed)
        return tl::unexpected(placed.error());
    const PlacedEntry& target = *placed;
    const AgentFileRule::Snapshot rule;
    const FileDescriptor opened(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!opened.isOpen() || ::fstat(opened.get(), &info) != 0)
        return tl::unexpected(ProcessRunner::errnoText(errno) + QStringLiteral(": ") + source);
    if (std::optional<QString> refusal = rule.openedRefusal(opened.get(), source))
        return tl::unexpected(*refusal);
    const QByteArray staged = QFile::encodeName(stagingName(QFile::decodeName(target.name), "copying"));
    tl::expected<void, QString> copied = S_ISDIR(info.st_mode)
        ? copyOpenedFolder(opened.get(), target.folder.get(), staged, source, rule, 0)
        : AtomicFileWriter::copyAt(target.folder.get(), staged, opened.get(), source);
    if (copied)
        copied = replaceAt(target.folder.get(), staged, target.folder.get(), target.name);
    if (!copied)
        TreeRemoval::removeAt(target.folder.get(), staged);
    return copied;
}

// Moves `source` to `destination`, both reached below their writable roots without
// following a link; the source entry itself (a link too) is what moves.
tl::expected<void, QString> moveInto(const QString& source, const QString& destination)
{
    tl::expected<PlacedEntry, QString> placedFrom = placeEntry(source, false);
    if (!placedFrom)
        return tl::unexpected(placedFrom.error());
    tl::expected<PlacedEntry, QString> placedTo = placeEntry(destination, true);
    if (!placedTo)
        return tl::unexpected(placedTo.error());
    const PlacedEntry& from = *placedFrom;
    const PlacedEntry& to = *placedTo;
    if (!presentAt(from.folder.get(), from.name))
        return tl::unexpected(QStringLiteral("the source is gone: ") + source);
    const QByteArray staged = QFile::encodeName(stagingName(QFile::decodeName(to.name), "moving"));
    int code = 0;
    if (tl::expected<void, QString> renamed = renameAt(from.folder.get(), from.name, to.folder.get(), staged, &code); !renamed) {
        if (code != EXDEV)
            return renamed;
        // Another file system: copy, and give up the source only once the copy stands.
        const AgentFileRule::Snapshot rule;
        tl::expected<void, QString> copied = copyEntryAt(from.folder.get(), from.name, to.folder.get(), staged, source, rule, 0);
        if (copied)
            copied = replaceAt(to.folder.get(), staged, to.folder.get(), to.name);
        if (!copied) {
            TreeRemoval::removeAt(to.folder.get(), staged);
            return copied;
        }
        if (std::optional<QString> why = TreeRemoval::removeAt(from.folder.get(), from.name))
            return tl::unexpected(*why);
        return {};
    }
    if (tl::expected<void, QString> placed = replaceAt(to.folder.get(), staged, to.folder.get(), to.name); !placed) {
        (void)renameAt(to.folder.get(), staged, from.folder.get(), from.name);
        return placed;
    }
    return {};
}

// What copy and move share once their gates passed: the source must exist and must not
// overlap the destination, then `transfer` does the work and the audit records it.
ToolResult transferChecked(const QString& source, const QString& destination, const QString& auditAction,
                        const QString& failedText, const QString& doneText,
                        tl::expected<void, QString> (*transfer)(const QString&, const QString&))
{
    if (!existsOrIsLink(source))
        return ToolResult::failure(QStringLiteral("❌ Source not found: ") + source);
    QString error;
    if (const auto why = overlap(source, destination)) {
        error = *why;
    } else if (const tl::expected<void, QString> done = transfer(source, destination); !done) {
        error = done.error();
        if (error.isEmpty())
            error = QStringLiteral("the file system refused it"); // never reported as done
    }
    if (!error.isEmpty())
        return ToolResult::failure(failedText + error);
    TaskAuditLog::record(auditAction, source + QStringLiteral(" → ") + destination, std::nullopt, true);
    return ToolResult::success(doneText + destination);
}

} // namespace

ToolResult copy(const QString& sourcePath, const QString& destinationPath)
{
    const QString source = WorkspaceBoundaryGuard::normalizeWorkspacePath(sourcePath);
    const QString destination = WorkspaceBoundaryGuard::normalizeWorkspacePath(destinationPath);
    if (const auto refusal = SafetyGate::gateVaultTransfer(source, destination, false))
        return ToolResult::failure(QStringLiteral("❌ ") + *refusal);
    if (const auto refusal = SafetyGate::gateWrite(destination, false))
        return ToolResult::failure(QStringLiteral("❌ ") + *refusal);
    // The source may lie outside the project, but never among what the agent may not read.
    if (const auto refusal = AgentFileRule::readRefusal(source))
        return ToolResult::failure(*refusal);
    return transferChecked(source, destination, QStringLiteral("copy"), QStringLiteral("❌ Copy failed: "),
                           QStringLiteral("✅ Copied → "), &copyInto);
}

ToolResult move(const QString& sourcePath, const QString& destinationPath)
{
    const QString source = WorkspaceBoundaryGuard::normalizeWorkspacePath(sourcePath);
    const QString destination = WorkspaceBoundaryGuard::normalizeWorkspacePath(destinationPath);
    // Before the delete question: a move the vault forbids is not put to the user.
    if (const auto refusal = SafetyGate::gateVaultTransfer(source, destination, true))
        return ToolResult::failure(QStringLiteral("❌ ") + *refusal);
    if (const auto refusal = SafetyGate::gateDelete(source, false))
        return ToolResult::failure(QStringLiteral("❌ ") + *refusal);
    if (const auto refusal = SafetyGate::gateWrite(destination, false))
        return ToolResult::failure(QStringLiteral("❌ ") + *refusal);
    return transferChecked(source, destination, QStringLiteral("move"), QStringLiteral("❌ Move failed: "),
                           QStringLiteral("✅ Moved → "), &moveInto);
}

ToolResult rename(const QString& path, const QString& newName)
{
    const QString source = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    const QString name = Text::trimmed(newName);
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String(".."))
        return ToolResult::failure(QStringLiteral("❌ Move failed: \"%1\" is not a file name").arg(name));
    return move(source, PathText::join(PathText::parent(source), name));
}

bool itemExists(const QString& path) { return existsOrIsLink(path); }
tl::expected<void, QString> removeItemAt(const QString& path) { return removeItem(path); }
tl::expected<void, QString> copyItemTo(const QString& source, const QString& destination)
{
    return copyItem(source, destination);
}
QString stagingPathBeside(const QString& path, const char* purpose) { return siblingTemporary(path, purpose); }
tl::expected<void, QString> replaceItem(const QString& staged, const QString& destination)
{
    return replaceWith(staged, destination);
}

} // namespace FileOperations
