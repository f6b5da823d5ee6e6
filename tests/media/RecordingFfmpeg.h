#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The real ffmpeg behind a recording wrapper, first on PATH for as long as this lives:
// each run is recorded (its arguments joined by "|", one run per line) and then handed to
// the real program, unless the test made the encoder fail.
class RecordingFfmpeg {
public:
    explicit RecordingFfmpeg(const QString& folder);
    ~RecordingFfmpeg();
    RecordingFfmpeg(const RecordingFfmpeg&) = delete;
    RecordingFfmpeg& operator=(const RecordingFfmpeg&) = delete;

    // From now on every run prints "encoder broke" and exits 1 without writing anything.
    void breakEncoder();
    // From now on the runs whose arguments hold `argument` fail so; the others still work.
    void breakRunsWith(const QString& argument);
    // The runs so far, each as its argument list.
    QList<QStringList> runs() const;

    // PATH without any ffmpeg (the wrapper's folder only, plus an empty one).
    void hideFfmpeg();

private:
    // Where the runs are recorded (SandboxWritable.h): DUZIVE runs ffmpeg in the sandbox.
    static QString runsLog();

    QString m_folder;
    QByteArray m_savedPath;
};
