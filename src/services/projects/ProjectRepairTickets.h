#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

// Repairs of a project folder that run on the pool after they were asked for (a chat's
// lock upgrading the generated shell in place, or recreating a missing project) and
// deletions of project folders exclude each other. A deletion waits for a repair that is
// running, so it never walks a folder that is being written; a repair asked for before a
// deletion of its folder (or of a folder above it) does nothing afterwards, so the
// deleted project does not come back. Repairs asked for after the deletion run as usual.
class ProjectRepairTickets {
public:
    using Ticket = quint64;

    static ProjectRepairTickets& shared();

    // Taken when a repair is asked for, before it is handed to the pool.
    Ticket take();
    // Runs `repair` of `folder` unless the folder was deleted after `ticket` was taken;
    // one repair at a time. Returns whether it ran.
    bool runRepair(Ticket ticket, const QString& folder, const std::function<void()>& repair);
    // Runs `deletion` of `folder` while no repair runs and retires the repairs of it asked
    // for until now. Waits `wait` at most for a running repair to end; returns false, and
    // runs nothing, when that time passed.
    bool runDeletion(const QString& folder, const std::function<void()>& deletion,
                     std::chrono::milliseconds wait = kDeletionWait);

    static constexpr std::chrono::milliseconds kDeletionWait{10000};

private:
    // Both with the mutex held.
    void retire(const QString& folder);
    bool retired(Ticket ticket, const QString& folder) const;

    QMutex m_mutex;
    std::atomic<Ticket> m_lastTicket{0};
    // Guarded by the mutex: each deleted folder, by its normalized path, with the last
    // ticket taken before its deletion.
    QHash<QString, Ticket> m_deletedAfter;
};
