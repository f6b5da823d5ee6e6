#include "platform/HttpConnectionPool.h"

#include "platform/CurlLibrary.h"

#include <deque>
#include <mutex>
#include <vector>

namespace HttpConnectionPool {

namespace {

// Enough for the few servers a session talks to (model servers, the cloud, media)
// with some requests in parallel each; an idle connection costs one socket.
constexpr size_t kIdlePerOrigin = 4;
constexpr size_t kIdleInAll = 16;

struct Idle {
    QByteArray origin;
    Handles handles;
};

struct Pool {
    std::mutex mutex;
    std::deque<Idle> idle; // oldest first
};

Pool& pool()
{
    // Left alive at exit on purpose: closing curl handles during static destruction
    // races the TLS library's own exit handlers, and the sockets close with the process.
    static Pool* const shared = new Pool;
    return *shared;
}

} // namespace

Handles take(const QByteArray& origin)
{
    {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        for (auto it = p.idle.rbegin(); it != p.idle.rend(); ++it) {
            if (it->origin == origin) {
                const Handles found = it->handles;
                p.idle.erase(std::next(it).base());
                return found;
            }
        }
    }
    if (!CurlLibrary::get())
        return {};
    Handles made{curl().easy_init(), curl().multi_init()};
    if (!made) {
        close(made);
        return {};
    }
    return made;
}

void giveBack(const QByteArray& origin, Handles handles)
{
    // The options point into the finished request (buffers, header list); clear them
    // before the handle outlives it. The multi handle keeps the connection.
    curl().easy_reset(handles.easy);
    std::vector<Handles> surplus;
    {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        size_t sameOrigin = 0;
        for (const Idle& entry : p.idle)
            sameOrigin += entry.origin == origin ? 1 : 0;
        if (sameOrigin >= kIdlePerOrigin) {
            surplus.push_back(handles);
        } else {
            p.idle.push_back({origin, handles});
            while (p.idle.size() > kIdleInAll) {
                surplus.push_back(p.idle.front().handles);
                p.idle.pop_front();
            }
        }
    }
    // Closing may wait on a socket; not under the lock.
    for (const Handles& h : surplus)
        close(h);
}

void close(Handles handles)
{
    if (handles.easy)
        curl().easy_cleanup(handles.easy);
    if (handles.multi)
        curl().multi_cleanup(handles.multi);
}

} // namespace HttpConnectionPool
