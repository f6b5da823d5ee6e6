#pragma once

#include <QString>
#include <optional>

// One event of a command run by the shell runner, as a stream handler receives it: the
// command about to run, a piece of its output, or its end.
struct TerminalStreamEvent {
    enum class Kind { BeginCommand, Output, End };

    Kind kind = Kind::Output;
    // The agent run whose tool call ran the command; empty outside a run.
    QString runId;
    // BeginCommand: the command line as it runs.
    QString command;
    // BeginCommand: the normalised working folder, absent when none was given.
    std::optional<QString> cwd;
    // Output: one non-empty piece of text, standard output and error mixed as written.
    QString text;
    // End: the exit status, absent when the process did not start.
    std::optional<int> exitCode;

    static TerminalStreamEvent beginCommand(QString command, std::optional<QString> cwd)
    {
        TerminalStreamEvent event;
        event.kind = Kind::BeginCommand;
        event.command = std::move(command);
        event.cwd = std::move(cwd);
        return event;
    }
    static TerminalStreamEvent output(QString text)
    {
        TerminalStreamEvent event;
        event.kind = Kind::Output;
        event.text = std::move(text);
        return event;
    }
    static TerminalStreamEvent end(std::optional<int> exitCode)
    {
        TerminalStreamEvent event;
        event.kind = Kind::End;
        event.exitCode = exitCode;
        return event;
    }
};
