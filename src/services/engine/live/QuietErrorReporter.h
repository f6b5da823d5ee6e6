#pragma once

#include "platform/CancelToken.h"
#include "services/projects/SilentFixEngine.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>

class ActivityRecorder;
class ChatRows;
class LiveState;

// Quiet handling of recoverable errors: the chat never shows a raw error. A failure goes
// to the silent-fix engine first (its repairs build and scaffold on the work pool, with
// the run's token, while the window goes on), a recoverable or recently repaired one
// becomes a calm progress line, and anything else is logged and audited while the chat
// says the agent is still working. Main thread only; each call ends when its repair has.
class QuietErrorReporter {
public:
    QuietErrorReporter(LiveState& live, ChatRows& rows, ActivityRecorder& activity);

    // A run's failure. An empty project root means the chat's project.
    QCoro::Task<> appendAssistantError(QString message, QString projectRoot, CancelToken cancel = CancelToken(),
                                       bool settingsHint = false);
    // A failed tool's output (with or without its "Error:" prefix).
    QCoro::Task<> appendToolFailureSilently(QString output, QString projectRoot, CancelToken cancel = CancelToken());
    // A background job's outcome: an error goes the quiet way, a normal result becomes
    // an assistant message tied to the job.
    QCoro::Task<> appendJobResultOrSilentError(QString text, QUuid jobID, QString projectRoot, bool failed,
                                               CancelToken cancel = CancelToken());
    // What to show for a thrown error's description: none when the quiet handling has
    // dealt with it, else the description itself.
    QCoro::Task<std::optional<QString>> silentFixOrErrorDetail(QString errorDescription, QString projectRoot,
                                                               CancelToken cancel = CancelToken());

private:
    // The silent-fix engine's attempt, run on the work pool.
    QCoro::Task<SilentFixEngine::FixResult> attemptFix(QString detail, QString projectRoot, CancelToken cancel);

    LiveState& m_live;
    ChatRows& m_rows;
    ActivityRecorder& m_activity;
};
