/*
 * Puts small shell scripts in front of the real programs by changing this process's environment,
 * which child processes inherit. The constructor saves the old variables, writes the scripts and
 * then redirects PATH and the XDG folders; the destructor puts the values back. The scripts append
 * to one record file, which calls() polls. The environment belongs to the whole process, so
 * fixtures that overlap must end in reverse order.
 */
#include "support/FakeOpeners.h"

#include "support/SandboxWritable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// Null means the variable was unset, which differs from set but empty: the first is removed again,
// the second is put back.
void restoreVariable(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

FakeOpeners::FakeOpeners(const QString& folder)
    : m_folder(folder)
    , m_savedPath(qgetenv("PATH"))
    , m_savedDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME") ? qgetenv("XDG_DATA_HOME") : QByteArray())
    , m_savedDataDirs(qEnvironmentVariableIsSet("XDG_DATA_DIRS") ? qgetenv("XDG_DATA_DIRS") : QByteArray())
    , m_record(sandboxWritableFile(QStringLiteral("opener-calls.txt")))
{
    // Lines left by an earlier fixture would otherwise be counted by calls().
    QFile::remove(m_record);
    QDir().mkpath(m_folder + QStringLiteral("/bin"));
    QDir().mkpath(m_folder + QStringLiteral("/data-home/applications"));
    QDir().mkpath(m_folder + QStringLiteral("/data-dirs"));
    for (const char* program : {"xdg-open", "gio", "xcodegen"})
        setExitStatus(QLatin1String(program), 0);
    // The old PATH stays behind the new folder, so the scripts still find mkdir and basename.
    qputenv("PATH", QFile::encodeName(m_folder + QStringLiteral("/bin")) + ":" + m_savedPath);
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder + QStringLiteral("/data-home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_folder + QStringLiteral("/data-dirs")));
}

FakeOpeners::~FakeOpeners()
{
    qputenv("PATH", m_savedPath);
    restoreVariable("XDG_DATA_HOME", m_savedDataHome);
    restoreVariable("XDG_DATA_DIRS", m_savedDataDirs);
}

void FakeOpeners::writeScript(const QString& program, const QString& body) const
{
    const QString path = m_folder + QStringLiteral("/bin/") + program;
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The line is written whole with one append, so calls never interleave.
    const QString& record = m_record;
    // The multi-argument arg() fills all three places in one pass, so a %1 inside `body` is left
    // alone. Running `xdg-open a b` records "xdg-open: a| b|". Recording comes before `body`,
    // because that ends in an exit.
    script.write(QStringLiteral("#!/bin/sh\nline=\"%1:\"\nfor a in \"$@\"; do line=\"$line $a|\"; done\n"
                                "printf '%s\\n' \"$line\" >> '%2'\n%3\n")
                     .arg(program, record, body)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

void FakeOpeners::setExitStatus(const QString& program, int status)
{
    writeScript(program, QStringLiteral("exit %1").arg(status));
}

void FakeOpeners::xcodegenCreatesProject()
{
    // Replaces the whole script, including an exit status set before. Run in /tmp/Demo, it makes
    // the folder Demo.xcodeproj.
    writeScript(QStringLiteral("xcodegen"), QStringLiteral("mkdir -p \"$(basename \"$PWD\").xcodeproj\"\nexit 0"));
}

void FakeOpeners::addDesktopEntry(const QString& id, const QString& name)
{
    QFile entry(desktopEntryPath(id));
    // arg() replaces only numbered places, so %f reaches the file unchanged.
    if (entry.open(QIODevice::WriteOnly | QIODevice::Truncate))
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\n").arg(name, id).toUtf8());
}

QString FakeOpeners::desktopEntryPath(const QString& id) const
{
    return m_folder + QStringLiteral("/data-home/applications/") + id + QStringLiteral(".desktop");
}

QStringList FakeOpeners::calls(int count) const
{
    const QDeadlineTimer deadline(5000);
    QStringList lines;
    do {
        QFile record(m_record);
        lines = record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                                 : QStringList();
        // With count 0 the first read is returned at once. On time-out the caller gets the lines
        // there are, possibly fewer than `count`.
        if (lines.size() >= count)
            break;
        QThread::msleep(10);
    } while (!deadline.hasExpired());
    return lines;
}
