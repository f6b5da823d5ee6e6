#include "services/projects/ProjectRepairTickets.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <mutex>

ProjectRepairTickets& ProjectRepairTickets::shared()
{
    static ProjectRepairTickets tickets;
    return tickets;
}

ProjectRepairTickets::Ticket ProjectRepairTickets::take()
{
    // Not under the mutex: that is held for a whole repair, and tickets are taken on the
    // main thread.
    return ++m_lastTicket;
}

bool ProjectRepairTickets::runRepair(Ticket ticket, const QString& folder, const std::function<void()>& repair)
{
    const QMutexLocker lock(&m_mutex);
    if (retired(ticket, WorkspaceBoundaryGuard::normalizeWorkspacePath(folder)))
        return false;
    repair();
    return true;
}

bool ProjectRepairTickets::runDeletion(const QString& folder, const std::function<void()>& deletion,
                                       std::chrono::milliseconds wait)
{
    const std::unique_lock lock(m_mutex, wait);
    if (!lock.owns_lock())
        return false;
    retire(folder);
    deletion();
    return true;
}

void ProjectRepairTickets::retire(const QString& folder)
{
    m_deletedAfter.insert(WorkspaceBoundaryGuard::normalizeWorkspacePath(folder), m_lastTicket.load());
}

bool ProjectRepairTickets::retired(Ticket ticket, const QString& folder) const
{
    // The folder itself and every folder above it, by whole path components.
    for (QString path = folder; !path.isEmpty(); path = PathText::parent(path)) {
        const auto deleted = m_deletedAfter.constFind(path);
        if (deleted != m_deletedAfter.cend() && ticket <= *deleted)
            return true;
        if (path == QLatin1String("/"))
            break;
    }
    return false;
}
