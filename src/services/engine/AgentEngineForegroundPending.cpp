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
