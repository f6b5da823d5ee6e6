#include "platform/WorkPool.h"

namespace WorkPool {

namespace {

// Blocking work waits on children and sockets rather than using the cores, so the
// pool is sized for many waiting tasks at once.
constexpr int kMaxThreads = 64;

} // namespace

QThreadPool* pool()
{
    static QThreadPool* instance = [] {
        auto* created = new QThreadPool; // lives to the end of the process
        created->setMaxThreadCount(kMaxThreads);
        return created;
    }();
    return instance;
}

const CancelToken& shutdownToken()
{
    static const CancelToken token;
    return token;
}

bool isShuttingDown()
{
    return shutdownToken().isCancelled();
}

void shutdown()
{
    shutdownToken().cancel();
    pool()->waitForDone();
}

} // namespace WorkPool
