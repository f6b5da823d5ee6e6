#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

// A one-shot waiter on the main thread: the first of resume() and the time limit
// settles it, later calls do nothing, so a waiter can never be resumed twice and a
// replaced or abandoned one blocks nobody.
class BrowserWaiter : public QObject {
    Q_OBJECT

public:
    BrowserWaiter() = default;

    void resume(const QVariant& value);
    bool isSettled() const { return m_settled; }

    // The value it was resumed with, or none when `limit` ended first (no limit: waits
    // for resume()). Holds the waiter alive until it settles.
    static QCoro::Task<std::optional<QVariant>> wait(std::shared_ptr<BrowserWaiter> waiter,
                                                     std::optional<std::chrono::milliseconds> limit);

Q_SIGNALS:
    void settled();

private:
    void expire();

    bool m_settled = false;
    bool m_expired = false;
    QVariant m_value;
};
