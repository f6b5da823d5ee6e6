// Interim bodies of the foreground routes still being built. Each block goes away as
// its routes land; nothing here is reachable in a release.

#include "services/engine/AgentEngine.h"
#include "services/engine/ForegroundRun.h"

// ---- block: image, writing, code edit and chat routes ----
QCoro::Task<void> AgentEngine::routeEarlyImage(std::shared_ptr<ForegroundRun>) { co_return; }
QCoro::Task<bool> AgentEngine::routeWriting(std::shared_ptr<ForegroundRun>) { co_return false; }
QCoro::Task<bool> AgentEngine::routeLateImage(std::shared_ptr<ForegroundRun>) { co_return false; }
QCoro::Task<void> AgentEngine::routeCodeEdit(std::shared_ptr<ForegroundRun>) { co_return; }
QCoro::Task<bool> AgentEngine::routeChatReplies(std::shared_ptr<ForegroundRun>) { co_return false; }
// ---- end block: image, writing, code edit and chat routes ----

// ---- block: build and plan routes ----
QCoro::Task<void> AgentEngine::routeDirectBuild(std::shared_ptr<ForegroundRun>) { co_return; }
QCoro::Task<void> AgentEngine::routeResearchFirstBuild(std::shared_ptr<ForegroundRun>) { co_return; }
QCoro::Task<bool> AgentEngine::routePlanOptions(std::shared_ptr<ForegroundRun>) { co_return false; }
// ---- end block: build and plan routes ----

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
