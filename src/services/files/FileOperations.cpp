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

bool removeItem(const QString& path, QString* error)
{
    if (!TreeRemoval::remove(path))
        return true;
    *error = QStringLiteral("\"%1\" couldn't be removed.").arg(PathText::lastComponent(path));
    return false;
}

bool copyItem(const QString& source, const QString& destination, QString* error)
{
    const QFileInfo info(source);
    if (info.isDir() && !info.isSymLink())
        return RunningBundle::copyFolder(source, destination, error);
    QFile file(source);
    if (file.copy(destination))
        return true;
    *error = file.errorString();
    return false;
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

bool renameAt(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to, QString* error, int* code = nullptr)
{
    if (::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0)
        return true;
    const int saved = errno;
    if (code)
        *code = saved;
    *error = ProcessRunner::errnoText(saved);
    return false;
}

bool presentAt(int folderFd, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Puts the staged entry in place of the entry `name` of `folderFd`, which may exist: the
// old one is set aside first and only removed once the new one stands. Each step is a
// rename in the open folders, so neither name is resolved through a link.
bool replaceAt(int stagedFolder, const QByteArray& staged, int folderFd, const QByteArray& name, QString* error)
{
    if (!presentAt(folderFd, name))
        return renameAt(stagedFolder, staged, folderFd, name, error);
    const QByteArray aside = QFile::encodeName(stagingName(QFile::decodeName(name), "replaced"));
    if (!renameAt(folderFd, name, folderFd, aside, error))
        return false;
    if (!renameAt(stagedFolder, staged, folderFd, name, error)) {
        QString ignored;
        renameAt(folderFd, aside, folderFd, name, &ignored);
        return false;
    }
    TreeRemoval::removeAt(folderFd, aside);
    return true;
}

bool replaceWith(const QString& staged, const QString& destination, QString* error)
{
    const auto folderOf = [](const QString& path) {
        return FileDescriptor(::open(QFile::encodeName(PathText::parent(path)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    };
    const FileDescriptor stagedFolder = folderOf(staged);
    const FileDescriptor folder = folderOf(destination);
    if (!stagedFolder.isOpen() || !folder.isOpen()) {
        *error = ProcessRunner::errnoText(errno);
        return false;
    }
    return replaceAt(stagedFolder.get(), QFile::encodeName(PathText::lastComponent(staged)), folder.get(),
                     QFile::encodeName(PathText::lastComponent(destination)), error);
}

// The parent folder of an entry the agent's operation changes, opened below its
// writable root without following a link (AgentFilePlace), and the entry's name.
struct PlacedEntry {
    FileDescriptor folder;
    QByteArray name;
};

bool placeEntry(const QString& path, bool create, PlacedEntry& entry, QString* error)
{
    const AgentFilePlace place(path, create);
    if (place.failure()) {
        *error = *place.failure();
        return false;
    }
    if (place.relative().isEmpty()) {
        *error = path + QStringLiteral(" is a workspace folder itself");
        return false;
    }
    BeneathRoot::Parent parent = place.root().openParent(place.relative(), create);
    if (parent.failure) {
        *error = place.failureText(*parent.failure);
        return false;
    }
    entry = {std::move(parent.folder), parent.name};
    return true;
}

// A tree deeper than this (made to exhaust the descriptors) is not copied.
constexpr int kDeepest = 256;

bool copyOpenedFolder(int sourceFd, int folderFd, const QByteArray& name, const QString& shown,
                      const AgentFileRule::Snapshot& rule, int depth, QString* error);

// Copies the entry `sourceName` of the open folder `sourceFolder` to the new entry `name`
// of `folderFd`, never following a link on either side: a link is copied as a link.
bool copyEntryAt(int sourceFolder, const QByteArray& sourceName, int folderFd, const QByteArray& name,
                 const QString& shown, const AgentFileRule::Snapshot& rule, int depth, QString* error)
{
    struct stat info {};
    if (::fstatat(sourceFolder, sourceName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        *error = ProcessRunner::errnoText(errno) + QStringLiteral(": ") + shown;
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(sourceFolder, sourceName.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size()
            || ::symlinkat(target.left(length).constData(), folderFd, name.constData()) != 0) {
            *error = QStringLiteral("The link \"%1\" couldn't be copied.").arg(PathText::lastComponent(shown));
            return false;
        }
        return true;
    }
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("\"%1\" couldn't be copied: it is no file, folder or link.").arg(PathText::lastComponent(shown));
        return false;
    }
    const FileDescriptor source(BeneathRoot::openBelow(
        sourceFolder, sourceName, S_ISDIR(info.st_mode) ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK));
    if (!source.isOpen()) {
        *error = ProcessRunner::errnoText(errno) + QStringLiteral(": ") + shown;
        return false;
    }
    // A project's vault travels with the project it is copied in: its copy, named so
    // too, is as hidden as it is, and useless without its key.
    if (std::optional<QString> refusal = rule.openedRefusal(source.get(), shown);
        refusal && !ProjectVaultGuard::isInsideVault(shown)) {
        *error = *refusal;
        return false;
    }
    if (S_ISDIR(info.st_mode))
        return copyOpenedFolder(source.get(), folderFd, name, shown, rule, depth + 1, error);
    if (std::optional<QString> why = AtomicFileWriter::copyAt(folderFd, name, source.get(), shown)) {
        *error = *why;
        return false;
    }
    return true;
}

// Copies the open folder `sourceFd` and everything in it to the new folder `name` of
// `folderFd`, each entry read and made relative to its open folder.
bool copyOpenedFolder(int sourceFd, int folderFd, const QByteArray& name, const QString& shown,
                      const AgentFileRule::Snapshot& rule, int depth, QString* error)
{
    struct stat info {};
    if (depth > kDeepest || ::fstat(sourceFd, &info) != 0 || ::mkdirat(folderFd, name.constData(), 0700) != 0) {
        *error = QStringLiteral("The folder \"%1\" couldn't be copied.").arg(PathText::lastComponent(shown));
        return false;
    }
    const FileDescriptor copy(BeneathRoot::openBelow(folderFd, name, O_RDONLY | O_DIRECTORY));
    // Read from a duplicate: the names come from the descriptor that was checked.
    FileDescriptor duplicate(::fcntl(sourceFd, F_DUPFD_CLOEXEC, 0));
    DIR* listing = duplicate.isOpen() ? ::fdopendir(duplicate.get()) : nullptr;
    if (listing)
        duplicate.release(); // closedir() closes it
    bool copied = copy.isOpen() && listing;
    if (!copied)
        *error = QStringLiteral("The folder \"%1\" couldn't be copied.").arg(PathText::lastComponent(shown));
    while (copied && listing) {
        const dirent* entry = ::readdir(listing);
        if (!entry)
            break;
        const QByteArray entryName(entry->d_name);
        if (entryName != "." && entryName != "..")
            copied = copyEntryAt(sourceFd, entryName, copy.get(), entryName,
                                 PathText::join(shown, QFile::decodeName(entryName)), rule, depth, error);
    }
    if (listing)
        ::closedir(listing);
    return copied && ::fchmod(copy.get(), info.st_mode & 07777) == 0;
}

// Copies `source` (followed where it is a link: reading the user's files is allowed)
// to `destination`, staged beside it below its writable root and then put in its place.
// What is read is checked on the descriptor read, against the agent's read rule.
bool copyInto(const QString& source, const QString& destination, QString* error)
{
    PlacedEntry target;
    if (!placeEntry(destination, true, target, error))
        return false;
    const AgentFileRule::Snapshot rule;
    const FileDescriptor opened(::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!opened.isOpen() || ::fstat(opened.get(), &info) != 0) {
        *error = ProcessRunner::errnoText(errno) + QStringLiteral(": ") + source;
        return false;
    }
    if (std::optional<QString> refusal = rule.openedRefusal(opened.get(), source)) {
        *error = *refusal;
        return false;
    }
    const QByteArray staged = QFile::encodeName(stagingName(QFile::decodeName(target.name), "copying"));
    bool copied = false;
    if (S_ISDIR(info.st_mode)) {
        copied = copyOpenedFolder(opened.get(), target.folder.get(), staged, source, rule, 0, error);
    } else if (std::optional<QString> why = AtomicFileWriter::copyAt(target.folder.get(), staged, opened.get(), source)) {
        *error = *why;
    } else {
        copied = true;
    }
    if (copied && replaceAt(target.folder.get(), staged, target.folder.get(), target.name, error))
        return true;
    TreeRemoval::removeAt(target.folder.get(), staged);
    return false;
}

// Moves `source` to `destination`, both reached below their writable roots without
// following a link; the source entry itself (a link too) is what moves.
bool moveInto(const QString& source, const QString& destination, QString* error)
{
    PlacedEntry from;
    PlacedEntry to;
    if (!placeEntry(source, false, from, error) || !placeEntry(destination, true, to, error))
        return false;
    if (!presentAt(from.folder.get(), from.name)) {
        *error = QStringLiteral("the source is gone: ") + source;
        return false;
    }
    const QByteArray staged = QFile::encodeName(stagingName(QFile::decodeName(to.name), "moving"));
    int code = 0;
    if (!renameAt(from.folder.get(), from.name, to.folder.get(), staged, error, &code)) {
        if (code != EXDEV)
            return false;
        // Another file system: copy, and give up the source only once the copy stands.
        error->clear();
        const AgentFileRule::Snapshot rule;
        if (!copyEntryAt(from.folder.get(), from.name, to.folder.get(), staged, source, rule, 0, error)
            || !replaceAt(to.folder.get(), staged, to.folder.get(), to.name, error)) {
            TreeRemoval::removeAt(to.folder.get(), staged);
            return false;
        }
        if (std::optional<QString> why = TreeRemoval::removeAt(from.folder.get(), from.name)) {
            *error = *why;
            return false;
        }
        return true;
    }
    if (!replaceAt(to.folder.get(), staged, to.folder.get(), to.name, error)) {
        QString ignored;
        renameAt(to.folder.get(), staged, from.folder.get(), from.name, &ignored);
        return false;
    }
    return true;
}

// What copy and move share once their gates passed: the source must exist and must not
// overlap the destination, then `transfer` does the work and the audit records it.
ToolResult transferChecked(const QString& source, const QString& destination, const QString& auditAction,
                        const QString& failedText, const QString& doneText,
                        bool (*transfer)(const QString&, const QString&, QString*))
{
    if (!existsOrIsLink(source))
        return ToolResult::failure(QStringLiteral("❌ Source not found: ") + source);
    QString error;
    if (const auto why = overlap(source, destination))
        error = *why;
    else if (!transfer(source, destination, &error) && error.isEmpty())
        error = QStringLiteral("the file system refused it"); // never reported as done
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
bool removeItemAt(const QString& path, QString* error) { return removeItem(path, error); }
bool copyItemTo(const QString& source, const QString& destination, QString* error)
{
    return copyItem(source, destination, error);
}
QString stagingPathBeside(const QString& path, const char* purpose) { return siblingTemporary(path, purpose); }
bool replaceItem(const QString& staged, const QString& destination, QString* error)
{
    return replaceWith(staged, destination, error);
}

} // namespace FileOperations
