#pragma once

#include <QByteArray>

typedef void CURL;
typedef void CURLM;

// Idle libcurl handles kept by origin ("scheme://host:port"), so that the next request
// to a server reuses the connection the last one left open: each multi handle holds
// its own connection cache. A handle is used by one thread at a time (whoever took it)
// and may move between threads; only the lists are shared, under a lock.
namespace HttpConnectionPool {

struct Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    explicit operator bool() const { return easy && multi; }
};

// An idle pair for the origin (its options cleared), else a new pair; empty when libcurl
// could not make one.
Handles take(const QByteArray& origin);
// Keeps the pair for the next request to the origin; the oldest idle pairs are closed
// when too many are kept.
void giveBack(const QByteArray& origin, Handles handles);
// Closes the pair and its connections: after a cancel or a failure that may have left
// the connection in an unknown state.
void close(Handles handles);

} // namespace HttpConnectionPool
