// Small talk answered on the spot without a model.

#include "services/engine/AgentEngine.h"

#include "platform/Text.h"
#include "services/engine/sessions/ChatMessageFactory.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/UserInputCorrector.h"

namespace {

constexpr qsizetype kInstantReplyActivityChars = 48;

} // namespace

void AgentEngine::handleInstantChatReply(const QString& prompt)
{
    // A greeting sent during a build ends the build: the reply must never sit beside
    // work the user no longer sees.
    stop();
    runs().cancelStaleBackgroundJobsForNewPrompt(prompt);
    runs().recoverInvalidActiveProjectIfNeeded(false);
    runs().clearStaleAgentWorkIfCasualSession();
    m_trace->clearTraceSession();
    m_trace->stopThoughtHeaderTimer();

    // The row shows what the user typed; only the canned answer reads the corrected text.
    const UserInputCorrector::Result correction = UserInputCorrector::process(prompt);
    appendChatMessage(ChatMessageRole::user, prompt);
    if (correction.confirmation)
        appendChatMessage(ChatMessageRole::assistant, *correction.confirmation);
    const QString reply = LocalIntentRouter::instantReply(correction.corrected)
                              .value_or(QStringLiteral("Hi! I'm here — tell me what to build or fix when you're ready."));
    appendChatMessage(ChatMessageRole::assistant, reply);

    m_live->setStatusLine(QStringLiteral("Done — press ↩ to send next task"));
    m_activity->logActivity(QStringLiteral("bubble.left"), QStringLiteral("Chat"), Text::prefix(prompt, kInstantReplyActivityChars));
    // Saving an open session already schedules the cloud push; without one the push is
    // scheduled here, so it happens once either way.
    const bool sessionOpen = m_live->currentSessionID().has_value();
    persistCurrentSession(m_live->activeChatProjectPath());
    if (!sessionOpen && m_hostServices)
        m_hostServices->schedulePush();
}
