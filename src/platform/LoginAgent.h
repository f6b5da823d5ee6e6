#pragma once

#include <QString>
#include <QStringList>

class CancelToken;

// A per-user background program that the session keeps running and starts again at each
// login, outliving the application that installs it: a systemd user unit
// ("<name>.service", restarted whenever it exits, wanted by default.target) loaded
// through `systemctl --user`, or, where no user manager serves this home, an XDG
// autostart entry that starts it at the next login. Blocking: worker threads only.
namespace LoginAgent {

struct Agent {
    QString name;        // "com.example.agent": the unit is "<name>.service"
    QString description; // one line
    QStringList command; // absolute program, then its arguments
    QString outputLog;   // the program's standard output is appended here
    QString errorLog;    // its standard error, and systemctl's error output
};

enum class Route {
    SystemdUnit, // the unit was written and handed to the user manager
    Autostart,   // no user manager serves this home: the autostart entry was written
    Refused,     // a text that no unit line can carry (a line break); nothing written
};

struct Outcome {
    Route route = Route::Refused;
    QString file; // the unit or the autostart entry
    // The unit's load: the first non-zero status of daemon-reload and enable (127 when
    // systemctl could not be started), 0 when both succeeded.
    int loadStatus = 0;
    bool restarted = false; // the restart was asked for (only after a load status of 0)
    QString error;          // why it was refused, or the file that could not be written
};

// $XDG_CONFIG_HOME/systemd/user (default ~/.config/systemd/user).
QString unitFolder();
QString unitPath(const QString& name);
// $XDG_CONFIG_HOME/autostart/<name>.desktop.
QString autostartPath(const QString& name);

QString unitText(const Agent& agent);
QString autostartText(const Agent& agent);

// A unit's ExecStart value: each word double-quoted, with C escapes for "\" and the
// quote and "%%" for a per-cent sign; in the arguments also "$$" for a dollar sign,
// which systemd would expand there (it leaves the program's path alone).
QString unitCommand(const QStringList& command);
// A path after "append:" in a unit, taken verbatim by systemd but for its "%" specifiers.
QString unitPathValue(const QString& path);
// One argument of a desktop entry's Exec line: quoted with its reserved characters
// escaped, then escaped once more as a desktop-entry string, "%" doubled.
QString execArgument(const QString& argument);

// Writes the unit and stops, reloads, enables and restarts it in that order (the
// restart only when the reload and the enable succeeded, and not waited for); or writes
// the autostart entry where `systemctl --user` cannot reach a manager that reads the unit
// folder. Two installs in a row leave one running copy.
Outcome install(const Agent& agent, const CancelToken* cancel);

// Whether a unit or an autostart entry of that name is on disk.
bool isInstalled(const QString& name);

// Undoes install(): the unit is disabled and stopped, its file removed and the manager
// reloaded; an autostart entry is removed. Nothing is asked of systemctl when no unit
// file is there. True when neither file is left.
bool uninstall(const QString& name, const CancelToken* cancel);

} // namespace LoginAgent
