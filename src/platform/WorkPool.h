#pragma once

#include "platform/CancelToken.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

// The application's one pool for blocking work: model turns, tool calls, commands and
// work that outlives the call that started it. Nothing runs on a detached thread, so
// that shutdown can stop what is running and wait for it before the process exits.
namespace WorkPool {

// Its own pool, not Qt's global one: tool calls block for minutes, and a pool sized to
// the cores would make parallel agent workers wait for each other.
QThreadPool* pool();

// Cancelled once, by shutdown(). Work that runs on after its caller returned (a
// command past its time limit being stopped, an unload request) watches it.
const CancelToken& shutdownToken();
bool isShuttingDown();

// Cancels the shutdown token and waits for every task on the pool. The application's
// shutdown calls it once, after the services stopped; tests may call it more than once.
void shutdown();

// Runs `fn` on the pool; the future holds its result.
template <typename Fn>
auto run(Fn&& fn)
{
    return QtConcurrent::run(pool(), std::forward<Fn>(fn));
}

} // namespace WorkPool
