#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// Offers a restart after the program's own source changed and remembers what the user
// was doing, so that the next launch can put it back. Main thread only.
class RestartResumeStore {
public:
    // What is saved when the user agrees to restart.
    struct PendingSession {
        std::optional<QString> projectPath;
        std::optional<QString> chatPrompt;
        std::optional<QString> taskTitle;
        QDateTime savedAt;
        QString reason;

        bool operator==(const PendingSession&) const = default;

        // Compact JSON; absent texts are left out, `savedAt` in seconds since 2001.
        QByteArray encode() const;
        // Nothing unless `savedAt` and `reason` are there with the right types.
        static std::optional<PendingSession> decode(const QByteArray& data);
    };

    // What the engine was doing, as the caller reads it off the engine.
    struct AgentState {
        QString queuedPrompt;
        QString lastUserPrompt;
        QString liveTaskTitle;
    };

    static RestartResumeStore& shared();

    // Asks "Restart DUZIVE?" when `projectPath` lies in the program's own source tree;
    // on "Restart Now" saves the pending session and relaunches. Main thread; it returns
    // while the question is open (a run may be going on) and acts on the answer later. `workspaceRoot` is the
    // folder the workspace has open, used when no project path is given.
    void requestRestartIfNeeded(const std::optional<QString>& projectPath, const QString& reason,
                                const std::optional<AgentState>& agent,
                                const std::optional<QString>& workspaceRoot);

    // The pending session, removed from storage when one is returned; an undecodable
    // one stays where it is.
    std::optional<PendingSession> consumePending();

    // Runs `apply` on the main thread (while `context` lives) once the instance that
    // relaunched this one has exited and the defaults it wrote last have been read back:
    // that instance still writes them as it ends, and would bring back a session this one
    // had already consumed. At once when this launch is no relaunch.
    void afterPreviousInstance(QObject* context, std::function<void()> apply);

    // The environment variable through which a relaunch names the instance it replaces.
    static const char* relaunchedFromVariable();

private:
    // The wait for the previous instance, while there is one.
    std::shared_ptr<void> m_previousInstanceWatch;
};
