#include "services/cloud/CompanionChild.h"

#include "platform/ChildProcessRegistry.h"
#include "platform/Clock.h"
#include "platform/ProcessRunner.h"
#include "platform/ServiceRegistry.h"

CompanionChild::CompanionChild(QString label, QObject* parent)
    : QObject(parent)
    , m_label(std::move(label))
{
}

CompanionChild::~CompanionChild()
{
    terminate();
}

void CompanionChild::adopt(qint64 pid)
{
    terminate();
    if (pid < 1)
        return;
    m_pid = pid;
    if (const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>())
        registry->track(pid, m_label, true);
    m_watch = Clock::shared().repeating(kWatchInterval, this, [this] { (void)checkRunning(); });
}

void CompanionChild::terminate()
{
    if (m_pid < 1)
        return;
    const qint64 pid = m_pid;
    forget();
    (void)ProcessRunner::terminateDetached(pid);
}

bool CompanionChild::checkRunning()
{
    if (m_pid < 1)
        return false;
    if (ProcessRunner::isDetachedRunning(m_pid))
        return true;
    const int status = ProcessRunner::detachedExitStatus(m_pid).value_or(-1);
    forget();
    Q_EMIT exited(status);
    return false;
}

void CompanionChild::forget()
{
    m_watch.reset();
    if (const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>())
        registry->untrack(m_pid);
    m_pid = 0;
}
