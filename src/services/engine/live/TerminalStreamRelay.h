#pragma once

#include <QString>
#include <memory>
#include <optional>

class ActivityRecorder;
class LiveStateHost;
struct TerminalStreamEvent;

// Mirrors the shell runner's command output into the terminal log and the live feed
// while at least one streaming scope is open.
class TerminalStreamRelay {
public:
    TerminalStreamRelay(LiveStateHost& host, ActivityRecorder& recorder);
    // Removes the handler of a scope still open.
    ~TerminalStreamRelay();
    TerminalStreamRelay(const TerminalStreamRelay&) = delete;
    TerminalStreamRelay& operator=(const TerminalStreamRelay&) = delete;

    // A chunk of command output, appended as it is (nothing for an empty chunk).
    void appendTerminalStream(const QString& chunk);
    // The log line and live-feed row of a command that starts.
    void appendTerminalCommand(const QString& command, const std::optional<QString>& cwd);
    // Opens a streaming scope: the first open scope installs this relay's handler as the
    // shell runner's stream handler and brings the terminal forward when asked. Every
    // opener closes its scope with endTerminalStreaming(); the last close removes it.
    void activateTerminalStreaming(bool showPanel);
    void endTerminalStreaming();
    // How many scopes are open.
    qint64 depth() const { return m_terminalStreamDepth; }

private:
    // One stream event, applied on the main thread.
    void applyTerminalStreamEvent(const TerminalStreamEvent& event);

    // The events the runner's thread handed over and the main thread has not applied
    // yet. A command that prints fast gives thousands of pieces a second: they wait here,
    // the consecutive output pieces joined, and one queued call applies all that waits,
    // so the main thread (and every view of the log) takes them in as few steps as it
    // can keep up with, a bounded amount of output a step. Lives exactly as long as this relay: the handler and the queued
    // call hold it weakly.
    struct Inbox;
    void drain();

    LiveStateHost& m_host;
    ActivityRecorder& m_recorder;
    qint64 m_terminalStreamDepth = 0;
    std::shared_ptr<Inbox> m_inbox;
};
