#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Stand-ins for the Apple and Arduino build tools ("xcodegen", "xcodebuild",
// "arduino-cli"), written into `folder`/bin and first on PATH for as long as this lives.
// Each records its call as "<program>: <arg>|<arg>|…" (one line per call, in a file the
// sandbox lets it write: SandboxWritable.h), prints the
// output a test gives it and exits with the status a test gives it (0 by default).
class FakeBuildTools {
public:
    explicit FakeBuildTools(const QString& folder);
    ~FakeBuildTools();
    FakeBuildTools(const FakeBuildTools&) = delete;
    FakeBuildTools& operator=(const FakeBuildTools&) = delete;

    // From now on `program` prints `output` and exits with `status`.
    void script(const QString& program, const QString& output, int status);
    // From now on `program` runs the shell `body` (in its caller's folder) after recording
    // its call: for a tool that must leave files behind, as xcodegen does.
    void scriptShell(const QString& program, const QString& body);
    // Takes `program` off PATH again, as on a machine without it.
    void remove(const QString& program);
    // The calls recorded so far, in order.
    QStringList calls() const;

private:
    QString m_folder;
    QByteArray m_savedPath;
    QString m_record; // where the calls are recorded (SandboxWritable.h)
};
