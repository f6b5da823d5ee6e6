/*
 * Writes shell scripts that stand in for build tools and puts their folder ahead of the saved PATH
 * until destruction. Each script appends its call to one record file, which calls() reads back.
 * PATH belongs to the whole process, so overlapping instances must be destroyed in reverse order.
 */
#include "support/FakeBuildTools.h"

#include "platform/Shell.h"
#include "support/SandboxWritable.h"

#include <QDir>
#include <QFile>

FakeBuildTools::FakeBuildTools(const QString& folder)
    : m_folder(folder)
    , m_savedPath(qgetenv("PATH"))
    , m_record(sandboxWritableFile(QStringLiteral("build-tools-calls.txt")))
{
    // The file name is fixed, so calls from an earlier instance could still be there.
    QFile::remove(m_record);
    QDir().mkpath(m_folder + QStringLiteral("/bin"));
    for (const char* program : {"xcodegen", "xcodebuild", "arduino-cli"})
        script(QLatin1String(program), QString(), 0);
    qputenv("PATH", QFile::encodeName(m_folder + QStringLiteral("/bin")) + ":" + m_savedPath);
}

FakeBuildTools::~FakeBuildTools()
{
    qputenv("PATH", m_savedPath);
}

void FakeBuildTools::script(const QString& program, const QString& output, int status)
{
    // One arg call fills both places, so a "%2" inside the output is not taken for a placeholder.
    scriptShell(program, QStringLiteral("printf '%s\\n' %1\nexit %2").arg(Shell::quote(output), QString::number(status)));
}

void FakeBuildTools::scriptShell(const QString& program, const QString& body)
{
    QFile file(m_folder + QStringLiteral("/bin/") + program);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QString record = Shell::quote(m_record);
    // Recording comes before the body, so a body that exits early is still counted.
    file.write(QStringLiteral("#!/bin/sh\nline=\"%1: \"\nfor a in \"$@\"; do line=\"$line$a|\"; done\n"
                              "printf '%s\\n' \"$line\" >> %2\n%3\n")
                   .arg(program, record, body)
                   .toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

void FakeBuildTools::remove(const QString& program)
{
    QFile::remove(m_folder + QStringLiteral("/bin/") + program);
}

QStringList FakeBuildTools::calls() const
{
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
