#pragma once

#include <QString>
#include <QUuid>
#include <optional>

class ActivityRecorder;
class LiveState;

// Quiet handling of recoverable errors: the chat never shows a raw error. A failure goes
// to the silent-fix engine first, a recoverable or recently repaired one becomes a calm
// progress line, and anything else is logged and audited while the chat says the agent
// is still working. Main thread only.
class QuietErrorReporter {
public:
    QuietErrorReporter(LiveState& live, ActivityRecorder& activity);

    // A run's failure. An empty project root means the chat's project.
    void appendAssistantError(const QString& message, const QString& projectRoot, bool settingsHint = false);
    // A failed tool's output (with or without its "Error:" prefix).
    void appendToolFailureSilently(const QString& output, const QString& projectRoot);
    // A background job's outcome: an error goes the quiet way, a normal result becomes
    // an assistant message tied to the job.
    void appendJobResultOrSilentError(const QString& text, const QUuid& jobID, const QString& projectRoot,
                                      bool failed);
    // What to show for a thrown error's description: none when the quiet handling has
    // dealt with it, else the description itself.
    std::optional<QString> silentFixOrErrorDetail(const QString& errorDescription, const QString& projectRoot);

private:
    LiveState& m_live;
    ActivityRecorder& m_activity;
};
