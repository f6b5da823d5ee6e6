#include "services/files/FileOperations.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/RunningBundle.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool removeItem(const QString& path, QString* error)
{
    const QFileInfo info(path);
    const bool removed = (info.isDir() && !info.isSymLink()) ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        *error = QStringLiteral("\"%1\" couldn't be removed.").arg(PathText::lastComponent(path));
    return removed;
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

bool renameItem(const QString& from, const QString& to, QString* error, int* code = nullptr)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const int saved = errno;
    if (code)
        *code = saved;
    *error = QString::fromLocal8Bit(std::strerror(saved));
    return false;
}

// A free name beside `path` for staging a new item or setting an old one aside.
QString siblingTemporary(const QString& path, const char* purpose)
{
    return PathText::join(PathText::parent(path),
                          QStringLiteral(".%1.%2-%3")
                              .arg(PathText::lastComponent(path), QLatin1String(purpose),
                                   QUuid::createUuid().toString(QUuid::Id128).left(12)));
}

// Puts the staged item in place of `destination`, which may exist: the old item is set
// aside first and only removed once the new one stands.
bool replaceWith(const QString& staged, const QString& destination, QString* error)
{
    if (!existsOrIsLink(destination))
        return renameItem(staged, destination, error);
    const QString aside = siblingTemporary(destination, "replaced");
    if (!renameItem(destination, aside, error))
        return false;
    if (!renameItem(staged, destination, error)) {
        QString ignored;
        renameItem(aside, destination, &ignored);
        return false;
    }
    QString ignored;
    removeItem(aside, &ignored);
    return true;
}

bool ensureParent(const QString& destination, QString* error)
{
    const QString parent = PathText::parent(destination);
    if (parent.isEmpty() || QDir().mkpath(parent))
        return true;
    *error = QStringLiteral("The folder \"%1\" couldn't be created.").arg(parent);
    return false;
}

bool copyInto(const QString& source, const QString& destination, QString* error)
{
    if (!ensureParent(destination, error))
        return false;
    const QString staged = siblingTemporary(destination, "copying");
    if (!copyItem(source, staged, error)) {
        QString ignored;
        if (existsOrIsLink(staged))
            removeItem(staged, &ignored);
        return false;
    }
    if (!replaceWith(staged, destination, error)) {
        QString ignored;
        removeItem(staged, &ignored);
        return false;
    }
    return true;
}

bool moveInto(const QString& source, const QString& destination, QString* error)
{
    if (!ensureParent(destination, error))
        return false;
    const QString staged = siblingTemporary(destination, "moving");
    int code = 0;
    if (!renameItem(source, staged, error, &code)) {
        if (code != EXDEV)
            return false;
        // Another file system: copy, and give up the source only once the copy stands.
        error->clear();
        if (!copyInto(source, destination, error))
            return false;
        return removeItem(source, error);
    }
    if (!replaceWith(staged, destination, error)) {
        QString ignored;
        renameItem(staged, source, &ignored);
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
