#include "services/generation/ProjectScaffolderWriter.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

namespace ProjectScaffolderWriter {

namespace {

// Larger than any generated file; a bigger existing file simply differs.
constexpr qint64 kWriterCompareLimit = 4 * 1024 * 1024;

bool writerSameContent(const QString& path, const QString& content)
{
    QFile file(path);
    if (file.size() > kWriterCompareLimit || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == content.toUtf8();
}

// A user's file is never lost to a scaffold: it is copied aside first. False when the
// copy could not be made, and then the file is not replaced.
bool writerBackUp(const QString& folder, const QString& relative, const QString& stamp)
{
    const QString target
        = PathText::join(folder, QStringLiteral(".vodozev/scaffold-backup/") + stamp + QLatin1Char('/') + relative);
    QDir().mkpath(PathText::parent(target));
    QFile::remove(target);
    if (!QFile::copy(PathText::join(folder, relative), target))
        return false;
    StudioLog::info(QStringLiteral("Scaffold: backed up ") + relative + QStringLiteral(" → ") + target);
    return true;
}

template <typename Fn>
void writerOnMainThread(QObject* owner, Fn fn)
{
    if (QThread::currentThread() == owner->thread())
        fn();
    else
        QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
}

} // namespace

Outcome writeFiles(const QString& folder, const ProjectFileSet& files)
{
    Outcome outcome;
    const QString stamp = Clock::shared().now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (const ProjectFile& file : files) {
        // The caller made the folder; one that is gone was deleted meanwhile (a project the
        // user removed while its shell was being upgraded) and is not brought back.
        if (!QFileInfo(folder).isDir()) {
            outcome.error = QStringLiteral("Error writing ") + file.path + QStringLiteral(": the project folder is gone");
            return outcome;
        }
        const QString full = PathText::join(folder, file.path);
        QDir().mkpath(PathText::parent(full));
        const QFileInfo existing(full);
        if (existing.isFile() && !writerSameContent(full, file.content) && !writerBackUp(folder, file.path, stamp)) {
            outcome.error = QStringLiteral("Error writing ") + file.path
                + QStringLiteral(": the existing file could not be backed up first");
            return outcome;
        }
        if (const std::optional<QString> failure = Utf8File::writeAtomically(full, file.content)) {
            outcome.error = QStringLiteral("Error writing ") + file.path + QStringLiteral(": ") + *failure;
            return outcome;
        }
        outcome.written.append(file.path);
    }
    return outcome;
}

QString fileListText(const QStringList& written)
{
    QStringList lines;
    lines.reserve(written.size());
    for (const QString& path : written)
        lines.append(QStringLiteral("  • ") + path);
    return QStringLiteral("Files (") + QString::number(written.size()) + QStringLiteral("):\n")
        + lines.join(QLatin1Char('\n'));
}

void recordProject(const QString& name, const QString& path, const QString& type, bool force)
{
    writerOnMainThread(&ProjectRegistry::shared(),
                       [name, path, type, force] { ProjectRegistry::shared().record(name, path, type, force); });
}

void recordSubProject(const QString& folder, const QString& type)
{
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(folder);
    const QString name = PathText::lastComponent(folder);
    writerOnMainThread(&SubProjectStore::shared(), [name, path, type] {
        SubProjectStore::shared().record(name, path, type);
        ProjectRegistry::shared().record(name, path, type, true);
    });
}

} // namespace ProjectScaffolderWriter
