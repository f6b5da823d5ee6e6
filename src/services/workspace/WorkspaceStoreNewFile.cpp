// New untitled source files, made from the File menu and the file tree.
#include "services/workspace/WorkspaceStore.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "platform/Utf8File.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Two new files within one second would get the same name: the later one takes the first
// free "-2", "-3"… so that no file is ever replaced. The file is made exclusively, so a
// name taken meanwhile is skipped too. None when the folder takes no new file.
std::optional<QString> createUntitledFile(const QString& folder, qint64 seconds)
{
    const QString stem = QStringLiteral("untitled-") + QString::number(seconds);
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".swift") : stem + QStringLiteral("-%1.swift").arg(n);
        const QString path = PathText::join(folder, name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return path;
        }
        if (!QFileInfo::exists(path))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<> WorkspaceStore::newFile(std::optional<QString> folder)
{
    const QString target = folder ? *folder : (m_rootURL ? m_rootURL->toLocalFile() : QString());
    if (target.isEmpty())
        co_return;
    const qint64 seconds = Clock::shared().now().toSecsSinceEpoch();
    auto create = [target, seconds]() -> std::optional<QString> {
        const std::optional<QString> path = createUntitledFile(target, seconds);
        // The name is reserved; the text replaces the empty file whole.
        if (path)
            Utf8File::writeAtomically(*path, QStringLiteral("// New file\n"));
        return path;
    };
    const std::optional<QString> created = co_await runBlocking(this, std::move(create));
    co_await reloadTree();
    // A file that could not be made still opens, empty, under the name it would have had.
    co_await openFile(QUrl::fromLocalFile(
        created.value_or(PathText::join(target, QStringLiteral("untitled-%1.swift").arg(seconds)))));
}
