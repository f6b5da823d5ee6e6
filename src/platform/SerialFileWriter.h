#pragma once

#include "platform/AtomicFileWriter.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

// Writes files on the work pool for an owner on the main thread, which must not wait for
// the disk (every write is synced). Files are written one at a time, in the order asked.
// A newer write of a file replaces an older one still waiting, since only the newest
// content of a file matters; a removal waits its turn like a write, so that a write asked
// before it cannot bring the file back afterwards.
//
// Until a write has landed, pending() hands its content to readers, so that nobody reads
// an older file than the one last asked for. Safe on any thread.
class SerialFileWriter {
public:
    // What a waiting write holds: kept as the owner gave it, so that readers can have it
    // back without decoding, and turned into bytes on the pool when its turn comes.
    struct Content {
        virtual ~Content() = default;
        virtual QByteArray bytes() const = 0;
    };

    explicit SerialFileWriter(AtomicFileWriter::Mode mode);
    // Writes what is still waiting.
    ~SerialFileWriter();
    SerialFileWriter(const SerialFileWriter&) = delete;
    SerialFileWriter& operator=(const SerialFileWriter&) = delete;

    // Both return the file's version() after the request.
    quint64 write(const QString& path, std::shared_ptr<const Content> content);
    quint64 remove(const QString& path);
    // Replaces the file now, on the calling thread (never the main thread): after the write
    // in progress, and instead of the waiting writes of the same file, which are older.
    // False when it could not be written.
    bool writeNow(const QString& path, const QByteArray& bytes);

    // What a reader of `path` must take instead of the file: nothing when no write of it
    // waits; a null pointer when its removal waits; else the waiting content.
    std::optional<std::shared_ptr<const Content>> pending(const QString& path) const;
    // How many writes and removals of `path` were asked of this writer so far: a reader
    // that remembers what a file held knows from it whether the file changed since.
    quint64 version(const QString& path) const;

    // Returns once everything asked before is on disk; the waiting writes are done on the
    // calling thread. Blocks: for the quit, workers and tests.
    void flush();
    bool isIdle() const;

private:
    struct State;
    static void startDrain(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state; // shared with the pool's task, which may outlive a call
};
