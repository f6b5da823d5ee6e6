#include "services/engine/entry/InstantReply.h"

#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/RunWatchdogs.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/UserInputCorrector.h"

namespace {

constexpr qsizetype kInstantReplyActivityChars = 48;

} // namespace

InstantReply::InstantReply(LiveState& live, ActivityRecorder& activity, ReasoningTrace& trace,
                           RunStatusLine& statusLine, ChatSessionController& sessions, RunFlows& runs,
                           RunWatchdogs& watchdogs)
    : m_live(live)
    , m_activity(activity)
    , m_trace(trace)
    , m_statusLine(statusLine)
    , m_sessions(sessions)
    , m_runs(runs)
    , m_watchdogs(watchdogs)
{
}

void InstantReply::handleInstantChatReply(const QString& prompt)
{
    // A greeting sent during a build ends the build: the reply must never sit beside
    // work the user no longer sees.
    m_runs.stop();
    m_watchdogs.cancelStaleBackgroundJobsForNewPrompt(prompt);
    m_watchdogs.recoverInvalidActiveProjectIfNeeded(false);
    m_watchdogs.clearStaleAgentWorkIfCasualSession();
    m_trace.clearTraceSession();
    m_trace.stopThoughtHeaderTimer();

    // The row shows what the user typed; only the canned answer reads the corrected text.
    const UserInputCorrector::Result correction = UserInputCorrector::process(prompt);
    m_sessions.appendChatMessage(ChatMessageRole::user, prompt);
    if (correction.confirmation)
        m_sessions.appendAppMessage(*correction.confirmation);
    const QString reply
        = LocalIntentRouter::instantReply(correction.corrected)
              .value_or(QStringLiteral("Hi! I'm here — tell me what to build or fix when you're ready."));
    m_sessions.appendAppMessage(reply);

    m_statusLine.post(StatusSource::request, RunStatusLine::doneLine(), StatusKind::done);
    m_activity.logActivity(QStringLiteral("bubble.left"), QStringLiteral("Chat"),
                                    Text::prefix(prompt, kInstantReplyActivityChars));
    // The save (which opens a session for a chat that had none) schedules the cloud push.
    m_sessions.persistCurrentSession(m_live.activeChatProjectPath());
}
