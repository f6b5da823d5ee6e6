#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// The tests that start the web engine run in a program of their own: the engine starts
// once per program, and the sanitized build reports its closed pages at exit (it frees
// some of their objects through a base without a virtual destructor), a check such a run
// turns off. The tests named by `filter` of this test program run there with `variable`
// set to "1", which they look for to run at all. A `launcher` (a program and its
// arguments) starts the program when given, e.g. in a mount namespace of its own.
struct OwnProgramRun {
    bool ended = false;
    int exitCode = -1;
    QString output;

    bool passedOne() const { return ended && exitCode == 0 && output.contains(QLatin1String("[  PASSED  ] 1 test")); }
};

inline OwnProgramRun runInOwnProgram(const QString& filter, const char* variable, QStringList launcher = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(variable), QStringLiteral("1"));
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("new_delete_type_mismatch=0"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    QStringList command = launcher;
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + filter
            << QStringLiteral("--gtest_brief=1");
    run.start(command.takeFirst(), command);
    OwnProgramRun result;
    result.ended = run.waitForFinished(600000) && run.exitStatus() == QProcess::NormalExit;
    result.exitCode = run.exitCode();
    result.output = QString::fromUtf8(run.readAll());
    return result;
}
