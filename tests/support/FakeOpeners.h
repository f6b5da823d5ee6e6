#pragma once

#include <QString>
#include <QStringList>

// Stand-ins for the programs that open things on the desktop ("xdg-open", "gio",
// "xcodegen"), first on PATH for as long as this lives. Each records its arguments, one
// call per line with the arguments joined by "|", as "<program>: <arguments>", and exits
// with the status a test gives it. XDG_DATA_HOME and XDG_DATA_DIRS point at folders of
// this fixture, so only the desktop entries a test adds are installed.
class FakeOpeners {
public:
    explicit FakeOpeners(const QString& folder);
    ~FakeOpeners();
    FakeOpeners(const FakeOpeners&) = delete;
    FakeOpeners& operator=(const FakeOpeners&) = delete;

    // `program` exits with `status` from now on, after recording its call.
    void setExitStatus(const QString& program, int status);
    // Installs an application: "<id>.desktop" with "Name=<name>".
    void addDesktopEntry(const QString& id, const QString& name);
    QString desktopEntryPath(const QString& id) const;
    // xcodegen, when run, also creates "<folder name>.xcodeproj" in its working folder.
    void xcodegenCreatesProject();

    // The calls recorded so far, waiting up to five seconds for at least `count`.
    QStringList calls(int count = 0) const;

private:
    void writeScript(const QString& program, const QString& body) const;

    QString m_folder;
    QByteArray m_savedPath;
    QByteArray m_savedDataHome;
    QByteArray m_savedDataDirs;
    QString m_record; // where the calls are recorded (SandboxWritable.h)
};
