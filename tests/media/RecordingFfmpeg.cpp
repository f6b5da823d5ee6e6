/*
 * Puts a shell script named ffmpeg in front of the real one on PATH and steers it through marker
 * files in its folder. The constructor writes the script and changes PATH, the break methods drop
 * markers that the script looks for at each run, and the destructor restores PATH. Since PATH
 * belongs to the whole process, two of these should not overlap.
 */
#include "RecordingFfmpeg.h"

#include "support/SandboxWritable.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

RecordingFfmpeg::RecordingFfmpeg(const QString& folder)
    : m_folder(folder)
    , m_savedPath(qgetenv("PATH"))
{
    QDir().mkpath(folder + "/bin");
    QFile::remove(runsLog());
    // Looked up before PATH changes below; afterwards the search would find the wrapper, which
    // would then exec itself.
    const QString real = QStandardPaths::findExecutable("ffmpeg");
    QFile script(folder + "/bin/ffmpeg");
    script.open(QIODevice::WriteOnly);
    // The run is logged before the markers are checked, so failed runs count too. The "--" lets
    // grep take a pattern such as "-loop".
    script.write(QString("#!/bin/sh\n"
                         "line=\"\"; first=1\n"
                         "for a in \"$@\"; do if [ $first = 1 ]; then line=\"$a\"; first=0; else line=\"$line|$a\"; fi; "
                         "done\n"
                         "printf '%s\\n' \"$line\" >> '%3'\n"
                         "if [ -f '%1/broken' ]; then echo 'encoder broke'; exit 1; fi\n"
                         "if [ -f '%1/broken-when' ] && printf '%s' \"$line\" | grep -qF -- \"$(cat '%1/broken-when')\"; "
                         "then echo 'encoder broke'; exit 1; fi\n"
                         "exec '%2' \"$@\"\n")
                     .arg(folder, real, runsLog())
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", (folder + "/bin:").toUtf8() + m_savedPath);
}

QString RecordingFfmpeg::runsLog()
{
    return sandboxWritableFile(QStringLiteral("ffmpeg-runs.log"));
}

RecordingFfmpeg::~RecordingFfmpeg()
{
    qputenv("PATH", m_savedPath);
}

// The file's existence is the whole signal, so it stays empty.
void RecordingFfmpeg::breakEncoder()
{
    QFile marker(m_folder + "/broken");
    marker.open(QIODevice::WriteOnly);
}

void RecordingFfmpeg::breakRunsWith(const QString& argument)
{
    QFile marker(m_folder + "/broken-when");
    marker.open(QIODevice::WriteOnly);
    marker.write(argument.toUtf8());
}

QList<QStringList> RecordingFfmpeg::runs() const
{
    QFile log(runsLog());
    QList<QStringList> runs;
    // No log yet means no run yet.
    if (!log.open(QIODevice::ReadOnly))
        return runs;
    for (const QString& line : QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts))
        runs.append(line.split('|'));
    return runs;
}

void RecordingFfmpeg::hideFfmpeg()
{
    QDir().mkpath(m_folder + "/empty");
    // PATH becomes this one empty folder, so other programs are out of reach too.
    qputenv("PATH", (m_folder + "/empty").toUtf8());
}
