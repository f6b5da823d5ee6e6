/*
 * Puts a generated shell script named systemctl in a folder at the head of PATH, so that programs
 * looked up through PATH run it. Each setter changes the scripted state and writes the whole
 * script again, so a change applies from the next call on. Calls travel back through a text file
 * the script appends to.
 */
#include "support/FakeSystemctl.h"

#include "platform/Shell.h"

#include <QDir>
#include <QFile>

FakeSystemctl::FakeSystemctl(const QString& folder, const QString& unitFolder)
    : m_folder(folder)
    , m_unitFolder(unitFolder)
    , m_savedPath(qgetenv("PATH"))
{
    QDir().mkpath(folder);
    writeProgram();
    qputenv("PATH", QFile::encodeName(folder) + ':' + m_savedPath);
}

FakeSystemctl::~FakeSystemctl()
{
    // Instances alive together must end in reverse order, as each puts back the PATH it found.
    qputenv("PATH", m_savedPath);
}

void FakeSystemctl::setManagerAnswers(bool answers)
{
    m_managerAnswers = answers;
    writeProgram();
}

void FakeSystemctl::failVerb(const QString& verb, int status, const QString& errorText)
{
    m_failures.insert(verb, {status, errorText});
    writeProgram();
}

QStringList FakeSystemctl::calls() const
{
    QFile file(m_folder + QStringLiteral("/calls"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A call without arguments is recorded as an empty line and so is left out here.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void FakeSystemctl::clearCalls()
{
    QFile::remove(m_folder + QStringLiteral("/calls"));
}

void FakeSystemctl::writeProgram()
{
    // The verb is the first argument not beginning with "--": "--user start app.service" gives
    // "start".
    QString script = QStringLiteral("#!/bin/sh\n"
                                    "printf '%s\\n' \"$*\" >> %1\n"
                                    "verb=\n"
                                    "for a in \"$@\"; do case \"$a\" in --*) ;; *) verb=\"$a\"; break ;; esac; done\n"
                                    "case \"$verb\" in\n")
                         .arg(Shell::quote(m_folder + QStringLiteral("/calls")));
    if (m_managerAnswers)
        script += QStringLiteral("show) printf '%s\\n' %1; exit 0 ;;\n")
                      .arg(Shell::quote(QStringLiteral("/etc/systemd/user ") + m_unitFolder
                                        + QStringLiteral(" /usr/lib/systemd/user")));
    else
        script += QStringLiteral("show) echo 'Failed to connect to bus: No medium found' >&2; exit 1 ;;\n");
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it)
        script += QStringLiteral("%1) echo %2 >&2; exit %3 ;;\n")
                      .arg(it.key(), Shell::quote(it.value().second))
                      .arg(it.value().first);
    script += QStringLiteral("esac\nexit 0\n");
    const QString path = m_folder + QStringLiteral("/systemctl");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(script.toUtf8());
    file.close();
    // A PATH search passes over a file without the execute bit, and a newly created file has none.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
