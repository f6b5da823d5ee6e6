#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Runs the main thread's queued work while a test waits for coroutines and pool jobs to
// come back.
namespace EventPump {

// Until `done` holds; false when `limitMs` passed first.
inline bool until(const std::function<bool()>& done, int limitMs = 10'000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// For `ms` milliseconds, whatever arrives.
inline void forMs(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace EventPump
