#include "services/engine/entry/InstantReply.h"

#include "platform/Text.h"
#include "services/engine/AgentEngine.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/UserInputCorrector.h"

namespace {

constexpr qsizetype kInstantReplyActivityChars = 48;

} // namespace

InstantReply::InstantReply(AgentEngine& engine)
    : m_engine(engine)
{
}

void InstantReply::handleInstantChatReply(const QString& prompt)
{
    // A greeting sent during a build ends the build: the reply must never sit beside
    // work the user no longer sees.
    m_engine.stop();
    m_engine.runs().watchdogs().cancelStaleBackgroundJobsForNewPrompt(prompt);
    m_engine.runs().watchdogs().recoverInvalidActiveProjectIfNeeded(false);
    m_engine.runs().watchdogs().clearStaleAgentWorkIfCasualSession();
    m_engine.trace().clearTraceSession();
    m_engine.trace().stopThoughtHeaderTimer();

    // The row shows what the user typed; only the canned answer reads the corrected text.
    const UserInputCorrector::Result correction = UserInputCorrector::process(prompt);
    m_engine.sessions().appendChatMessage(ChatMessageRole::user, prompt);
    if (correction.confirmation)
        m_engine.sessions().appendAppMessage(*correction.confirmation);
    const QString reply
        = LocalIntentRouter::instantReply(correction.corrected)
              .value_or(QStringLiteral("Hi! I'm here — tell me what to build or fix when you're ready."));
    m_engine.sessions().appendAppMessage(reply);

    m_engine.runStatusLine().show(QStringLiteral("Done — press ↩ to send next task"));
    m_engine.activity().logActivity(QStringLiteral("bubble.left"), QStringLiteral("Chat"),
                                    Text::prefix(prompt, kInstantReplyActivityChars));
    // Saving an open session already schedules the cloud push; without one the push is
    // scheduled here, so it happens once either way.
    const bool sessionOpen = m_engine.live().currentSessionID().has_value();
    m_engine.sessions().persistCurrentSession(m_engine.live().activeChatProjectPath());
    if (!sessionOpen && m_engine.hostServices())
        m_engine.hostServices()->schedulePush();
}
