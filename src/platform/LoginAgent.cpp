/*
 * Registers a command to run at login, as a systemd user unit when a user manager answers and
 * searches the unit folder, otherwise as a desktop autostart entry. Installing checks the texts,
 * picks the route, writes the file and, for a unit, has systemctl load and start it. Both file
 * formats are line-based with escapes of their own, so every word of the command passes through
 * the quoting helper of its format. No state is kept between calls: what is installed is read from
 * the two files' existence.
 */
#include "platform/LoginAgent.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <chrono>

namespace LoginAgent {

namespace {

using namespace std::chrono_literals;

// systemctl answers at once when a manager listens; a hung bus must not hold the worker.
constexpr auto kSystemctlLimit = 30s;

QString configHome()
{
    // PlatformPaths::config() is this folder's DUZIVE subfolder.
    return PathText::parent(PlatformPaths::config());
}

// A line break inside a value would end it early and let the rest be read as a separate key of the
// unit or desktop file. The quoting helpers do not escape line breaks or NUL, so such text has to
// be refused beforehand.
bool fitsOnOneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && !text.contains(QChar(0));
}

bool acceptable(const Agent& agent)
{
    // An empty command is refused too, since it would leave ExecStart or Exec without a program.
    if (agent.command.isEmpty() || !fitsOnOneLine(agent.name) || !fitsOnOneLine(agent.description)
        || !fitsOnOneLine(agent.outputLog) || !fitsOnOneLine(agent.errorLog))
        return false;
    for (const QString& word : agent.command) {
        if (!fitsOnOneLine(word))
            return false;
    }
    return true;
}

// Folds every way a run can end into one shell-style number, 0 meaning success. A crash with
// exitCode 9 gives 137, a program that could not start 127, a timeout or a cancellation 124.
int statusOf(const ProcessRunner::Result& result)
{
    switch (result.ending) {
    case ProcessRunner::Ending::Exited:
        return result.crashed ? 128 + result.exitCode : result.exitCode;
    case ProcessRunner::Ending::FailedToStart:
        return 127;
    case ProcessRunner::Ending::TimedOut:
    case ProcessRunner::Ending::Cancelled:
        break;
    }
    return 124;
}

void appendTo(const QString& path, QString text)
{
    if (text.isEmpty())
        return;
    // Ends the text with a line break so that the next append starts on its own line. A log that
    // cannot be opened is skipped silently.
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text.toUtf8());
}

ProcessRunner::Result systemctl(const QString& program, const QStringList& arguments, const CancelToken* cancel)
{
    ProcessRunner::Options options;
    options.executable = program;
    options.arguments = QStringList{QStringLiteral("--user")} + arguments;
    // Keeps error output out of `output`, which the probe parses as a list of paths; install()
    // copies `errorOutput` to the agent's error log.
    options.mergeErrors = false;
    options.timeLimit = kSystemctlLimit;
    options.cancel = cancel;
    return ProcessRunner::run(options);
}

// A user manager answers and its unit search path holds the folder the unit goes into
// (a manager started with another home would never see the unit).
bool managerReadsUnitFolder(const QString& program, const CancelToken* cancel)
{
    const ProcessRunner::Result probe =
        systemctl(program, {QStringLiteral("show"), QStringLiteral("--property=UnitPath"), QStringLiteral("--value")},
                  cancel);
    if (statusOf(probe) != 0)
        return false;
    QString paths = probe.output;
    paths.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A space on both sides of the list and of the folder makes the search match whole entries
    // only: a list holding just ".../systemd/user.control" does not count as holding
    // ".../systemd/user".
    const QString listed = QLatin1Char(' ') + paths.trimmed() + QLatin1Char(' ');
    return listed.contains(QLatin1Char(' ') + QDir::cleanPath(unitFolder()) + QLatin1Char(' '));
}

Outcome writeAutostart(const Agent& agent)
{
    Outcome outcome;
    outcome.route = Route::Autostart;
    outcome.file = autostartPath(agent.name);
    // The result is not checked, because a folder that could not be made shows up as the error of
    // the write that follows.
    QDir().mkpath(PathText::parent(outcome.file));
    if (const auto written = AtomicFileWriter::write(outcome.file, autostartText(agent).toUtf8()); !written)
        outcome.error = written.error();
    return outcome;
}

} // namespace

QString unitFolder()
{
    return PathText::join(configHome(), QStringLiteral("systemd/user"));
}

QString unitPath(const QString& name)
{
    return PathText::join(unitFolder(), name + QStringLiteral(".service"));
}

QString autostartPath(const QString& name)
{
    return PathText::join(configHome(), QStringLiteral("autostart/") + name + QStringLiteral(".desktop"));
}

namespace {

// Quotes one word for ExecStart. Percent signs are doubled because systemd expands specifiers, and
// dollar signs because it expands variables in arguments; the program's own path, the first word,
// gets no variable expansion, so its dollar signs stay single. The word a$b%c becomes "a$$b%%c" as
// an argument and "a$b%%c" as the program.
QString unitWord(const QString& word, bool argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\");
        else if (c == QLatin1Char('"'))
            quoted += QLatin1String("\\\"");
        else if (c == QLatin1Char('\t'))
            quoted += QLatin1String("\\t");
        else if (c == QLatin1Char('%'))
            quoted += QLatin1String("%%");
        else if (argument && c == QLatin1Char('$'))
            quoted += QLatin1String("$$");
        else
            quoted += c;
    }
    return quoted + QLatin1Char('"');
}

} // namespace

QString unitCommand(const QStringList& command)
{
    QStringList words;
    for (qsizetype i = 0; i < command.size(); ++i)
        words << unitWord(command[i], i > 0);
    return words.join(QLatin1Char(' '));
}

// For settings that take the rest of the line as their value: no quotes are added, and only the
// percent sign needs escaping against specifier expansion.
QString unitPathValue(const QString& path)
{
    QString value = path;
    return value.replace(QLatin1Char('%'), QLatin1String("%%"));
}

// The two passes undo the reader's two steps in reverse order, so the command-line quoting must
// come first and the string escapes second. The argument a$b becomes "a\$b" and then "a\\$b"; a
// single backslash ends up as four. Percent signs are doubled because Exec has field codes such as
// %f.
QString execArgument(const QString& argument)
{
    // The Exec value is first read as a desktop-entry string (its own escapes), then
    // split as a command line whose quoted words escape these four characters.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else if (c == QLatin1Char('%'))
            value += QLatin1String("%%");
        else
            value += c;
    }
    return value;
}

QString unitText(const Agent& agent)
{
    // The values go in through a single arg() call, which replaces all markers in one pass. With
    // chained calls, a "%1" inside a description or a path could be taken for a marker and
    // replaced by a later value.
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "\n"
                          "[Service]\n"
                          "Type=simple\n"
                          "ExecStart=%2\n"
                          "Restart=always\n"
                          // A program that fails at once is started again every ten
                          // seconds instead of hitting the start limit and staying down.
                          "RestartSec=10\n"
                          "StandardOutput=append:%3\n"
                          "StandardError=append:%4\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=default.target\n")
        .arg(unitPathValue(agent.description), unitCommand(agent.command), unitPathValue(agent.outputLog),
             unitPathValue(agent.errorLog));
}

QString autostartText(const Agent& agent)
{
    QStringList words;
    for (const QString& word : agent.command)
        words << execArgument(word);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(agent.description, words.join(QLatin1Char(' ')));
}

Outcome install(const Agent& agent, const CancelToken* cancel)
{
    // Refused before anything is written or any systemctl call is made, so an existing
    // installation stays as it was.
    if (!acceptable(agent)) {
        Outcome refused;
        refused.error = QStringLiteral("a line break in the agent's command or paths");
        return refused;
    }
    const QString program = Executables::find(QStringLiteral("systemctl"));
    // A missing systemctl, a probe that fails or times out, and a manager that searches other
    // folders all lead to the autostart entry.
    if (program.isEmpty() || !managerReadsUnitFolder(program, cancel))
        return writeAutostart(agent);

    Outcome outcome;
    outcome.route = Route::SystemdUnit;
    outcome.file = unitPath(agent.name);
    // Often missing on a fresh account.
    QDir().mkpath(unitFolder());
    if (const auto written = AtomicFileWriter::write(outcome.file, unitText(agent).toUtf8()); !written)
        outcome.error = written.error();
    // An entry left from a login without a manager would start a second copy.
    QFile::remove(autostartPath(agent.name));

    const QString unit = agent.name + QStringLiteral(".service");
    // Stopped first so that the restart below runs what was just written; its failure
    // (not loaded yet) does not matter.
    (void)systemctl(program, {QStringLiteral("stop"), unit}, cancel);
    // The manager has to reread its unit files before enable and restart, or it would work from
    // the definition it loaded earlier.
    const ProcessRunner::Result reload = systemctl(program, {QStringLiteral("daemon-reload")}, cancel);
    appendTo(agent.errorLog, reload.errorOutput);
    const ProcessRunner::Result enable = systemctl(program, {QStringLiteral("enable"), unit}, cancel);
    appendTo(agent.errorLog, enable.errorOutput);
    // The first failure wins: with reload at 1 and enable at 0 the status is 1. Enable is
    // attempted even after a failed reload, but the restart needs both to have succeeded.
    outcome.loadStatus = statusOf(reload) != 0 ? statusOf(reload) : statusOf(enable);
    if (outcome.loadStatus == 0) {
        // --no-block: the start is queued, not waited for.
        const ProcessRunner::Result restart =
            systemctl(program, {QStringLiteral("--no-block"), QStringLiteral("restart"), unit}, cancel);
        appendTo(agent.errorLog, restart.errorOutput);
        outcome.restarted = true;
    }
    return outcome;
}

// Looks only at the files: a unit that is stopped or disabled still counts as installed, and the
// manager is not asked.
bool isInstalled(const QString& name)
{
    return QFile::exists(unitPath(name)) || QFile::exists(autostartPath(name));
}

bool uninstall(const QString& name, const CancelToken* cancel)
{
    QFile::remove(autostartPath(name));
    const QString unitFile = unitPath(name);
    if (QFile::exists(unitFile)) {
        const QString program = Executables::find(QStringLiteral("systemctl"));
        const QString unit = name + QStringLiteral(".service");
        // Disabled and stopped while the manager still knows the unit; a manager that
        // cannot be reached has nothing running to stop.
        if (!program.isEmpty())
            (void)systemctl(program, {QStringLiteral("disable"), QStringLiteral("--now"), unit}, cancel);
        // Removed before the daemon-reload below, which makes the manager drop the unit because
        // its file is gone.
        QFile::remove(unitFile);
        if (!program.isEmpty())
            (void)systemctl(program, {QStringLiteral("daemon-reload")}, cancel);
    }
    // Success means that neither file is left, whatever systemctl answered; a name that was never
    // installed therefore gives true.
    return !isInstalled(name);
}

} // namespace LoginAgent
