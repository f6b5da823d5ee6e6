// The chat session operations that code outside the sessions part still calls on the
// engine; each hands over to the ChatSessionController or its project lock.

#include "services/engine/AgentEngine.h"

// The method is const but the reference it returns is not, so a holder of a const engine can still
// change the store.
ChatSessionStore& AgentEngine::sessionStore() const
{
    return m_sessions.sessionStore();
}

// The pointer passes straight through and the engine keeps none of its own here, so sessionStore()
// answers from the controller.
void AgentEngine::setSessionStore(ChatSessionStore* store)
{
    m_sessions.setSessionStore(store);
}

// handleInstantChatReply counts on this call to schedule the cloud push when a session is open,
// and schedules one itself only when none is.
void AgentEngine::persistCurrentSession(const std::optional<QString>& projectPath)
{
    m_sessions.persistCurrentSession(projectPath);
}

void AgentEngine::startNewChat(const std::optional<QString>& projectPath)
{
    m_sessions.startNewChat(projectPath);
}

void AgentEngine::resumeChatForProject(const std::optional<QString>& projectPath)
{
    m_sessions.resumeChatForProject(projectPath);
}

void AgentEngine::clearChat()
{
    m_sessions.clearChat();
}

void AgentEngine::clearAllChats()
{
    m_sessions.clearAllChats();
}

void AgentEngine::ensureChatSession(const std::optional<QString>& projectPath)
{
    m_sessions.ensureChatSession(projectPath);
}

void AgentEngine::restoreOnLaunch(const std::optional<QString>& workspaceProjectPath)
{
    m_sessions.restoreOnLaunch(workspaceProjectPath);
}

void AgentEngine::maybeRotateChatIfFull()
{
    m_sessions.maybeRotateChatIfFull();
}

void AgentEngine::appendSessionSummary(bool toChat)
{
    m_sessions.appendSessionSummary(toChat);
}

// Takes text alone. runNow builds its user row itself because that row also carries attachments,
// while answers and instant replies come through here.
void AgentEngine::appendChatMessage(ChatMessageRole role, const QString& text)
{
    m_sessions.appendChatMessage(role, text);
}

QString AgentEngine::currentSessionTitle() const
{
    return m_sessions.currentSessionTitle();
}

// This and the three methods after it go to the project lock and not to the controller itself. An
// empty fallback is handed over as it is.
std::optional<QString> AgentEngine::chatProjectRoot(const std::optional<QString>& fallback) const
{
    return m_sessions.projectLock().chatProjectRoot(fallback);
}

void AgentEngine::syncActiveProjectPath(const std::optional<QString>& path)
{
    m_sessions.projectLock().syncActiveProjectPath(path);
}

QString AgentEngine::chatProjectContextBlock() const
{
    return m_sessions.projectLock().chatProjectContextBlock();
}

bool AgentEngine::switchChatToProject(const QString& path, const std::optional<QString>& userPrompt, bool newChat,
                                      bool announceInChat)
{
    return m_sessions.projectLock().switchChatToProject(path, userPrompt, newChat, announceInChat);
}
