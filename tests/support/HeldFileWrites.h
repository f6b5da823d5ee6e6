#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

// Stops every AtomicFileWriter write on its way to the disk, just before it replaces its
// file, until the test releases them: what a reader sees while a write is still pending,
// and which writes a slow disk lets pile up. Records the files replaced, in order. The
// writes go on once this object is gone.
class HeldFileWrites {
public:
    HeldFileWrites();
    ~HeldFileWrites();
    HeldFileWrites(const HeldFileWrites&) = delete;
    HeldFileWrites& operator=(const HeldFileWrites&) = delete;

    // Returns once a write waits here; false when none came within a generous bound (a
    // test that expects one then fails instead of hanging).
    bool waitForHeldWrite();
    // Lets the held write and every later one go.
    void release();
    // The files replaced so far, in order.
    QStringList replaced() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_held = 0;
    bool m_released = false;
    QStringList m_replaced;
};
