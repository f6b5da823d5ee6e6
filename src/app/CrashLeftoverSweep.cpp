/*
 * Builds the whole folder list first and gives the pool job its own copy, so the job never reads
 * the project registry from another thread. The depth of each sweep is told from the path's ending
 * alone.
 */
#include "app/CrashLeftoverSweep.h"

#include "platform/AtomicFileLeftovers.h"
#include "platform/PlatformPaths.h"
#include "platform/WorkPool.h"
#include "services/foundation/StudioLog.h"
#include "services/projects/ProjectRegistry.h"

#include <QStringList>

namespace CrashLeftoverSweep {

void start()
{
    QStringList folders{PlatformPaths::applicationSupport(), PlatformPaths::config(), PlatformPaths::logs()};
    for (const ScaffoldedProject& project : ProjectRegistry::shared().projects())
        folders.append(project.path + QStringLiteral("/.vault"));
    (void)WorkPool::run([folders] {
        // The count runs over all folders and is logged once, and only when something was removed,
        // so an ordinary start leaves no line.
        qsizetype removed = 0;
        for (const QString& folder : folders) {
            // The vault folders hold nothing deeper; the own folders keep chats and logs
            // a level or two down.
            const int depth = folder.endsWith(QStringLiteral("/.vault")) ? 0 : 3;
            removed += AtomicFileLeftovers::sweep(folder, AtomicFileLeftovers::processStart(), depth).removed.size();
        }
        if (removed > 0)
            StudioLog::info(QStringLiteral("Removed %1 temporary files left by interrupted saves").arg(removed));
    });
}

} // namespace CrashLeftoverSweep
