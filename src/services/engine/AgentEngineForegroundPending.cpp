// Interim bodies of the foreground routes still being built. Each block goes away as
// its routes land; nothing here is reachable in a release.

#include "services/engine/AgentEngine.h"
#include "services/engine/ForegroundRun.h"

// ---- block: foreground core ----
QCoro::Task<void> AgentEngine::runForegroundBody(std::shared_ptr<ForegroundRun>) { co_return; }
QCoro::Task<void> AgentEngine::handleForegroundAnswer(std::shared_ptr<ForegroundRun>, QString) { co_return; }
void AgentEngine::closeForegroundRun(ForegroundRun&) {}
// ---- end block: foreground core ----

// ---- block: worker routes and orchestration ----
QCoro::Task<void> AgentEngine::routeMissionAndAfter(std::shared_ptr<ForegroundRun>) { co_return; }
QCoro::Task<void> AgentEngine::continueAfterResearchArmy(std::shared_ptr<ForegroundRun>, bool, QString, int, QString)
{
    co_return;
}
QCoro::Task<void> AgentEngine::routeAgentLoop(std::shared_ptr<ForegroundRun>) { co_return; }
QCoro::Task<void> AgentEngine::agentLoopFallback(std::shared_ptr<ForegroundRun>, ModelFailure, std::optional<QUuid>)
{
    co_return;
}
QCoro::Task<bool> AgentEngine::handleMissionOrchestration(QString, QString, QString, AgentMode, ModelProfile,
                                                          AgentChatMode, PromptIntentRouter::Kind,
                                                          QPointer<ModelRegistry>)
{
    co_return false;
}
QCoro::Task<bool> AgentEngine::spawnDedeDaZezuzavIfNeeded(QString, QString, QString, AgentMode, ModelProfile, int,
                                                          std::optional<QString>)
{
    co_return false;
}
QCoro::Task<bool> AgentEngine::spawnHyperArmy(QString, QString, QString, AgentMode, ModelProfile, int)
{
    co_return false;
}
QCoro::Task<bool> AgentEngine::spawnParallelWorkers(QString, QString, QString, AgentMode, ModelProfile, int)
{
    co_return false;
}
void AgentEngine::processQueue(const QString&, const std::optional<QString>&, bool) {}
// ---- end block: worker routes and orchestration ----
