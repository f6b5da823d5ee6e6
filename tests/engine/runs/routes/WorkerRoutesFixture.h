#pragma once

#include "engine/AgentToolFixture.h"

#include "models/AgentJob.h"
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/common/LocalPlanActions.h"
#include "services/engine/missions/MissionLaunch.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelRegistry.h"
#include "support/ClosedModelRoutes.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedModelServer.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"

#include <functional>
#include <map>

// The foreground run's worker routes and the orchestration entries against a scripted
// model (reached only through the engine's registry and, for the Ollama check, the
// local-network port), scripted local plans and the real background queue. The
// preferences the routes read are set per test and put back afterwards.
class WorkerRoutesFixture : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
        engine->sessions().setSessionStore(&sessions);
        StudioPreferences& preferences = StudioPreferences::shared();
        saved = {preferences.queueMode(), preferences.hyperArmyEnabled(), preferences.useAllModelsEnabled(),
                 preferences.superMaxEnabled(), preferences.workerCount(), preferences.blueprintBeforeExecute()};
        // A long max-mode request would otherwise stop at the mission blueprint's approval.
        preferences.setBlueprintBeforeExecute(false);
        preferences.setQueueMode(QueueSendMode::afterCurrent);
        preferences.setHyperArmyEnabled(true);
        preferences.setUseAllModelsEnabled(false);
        preferences.setSuperMaxEnabled(false);
        preferences.setWorkerCount(3);
        profile = model.profile("Worker Model");
        registry.setProfiles({profile});
        registry.setActiveProfileID(profile.id);

        // A plan is a marker whose built-in action answers with the result scripted for
        // the prompt it was asked for.
        engine->agentLoop().localPlans().setLocalPlanSource([this](QString prompt, QString, QList<ChatAttachment>, bool) {
            planAsked.append(prompt);
            if (localAnswers.find(prompt) == localAnswers.end())
                return std::optional<LocalIntentRouter::Plan>();
            return std::optional<LocalIntentRouter::Plan>(LocalIntentRouter::Plan{{}, "Show audit log"});
        });
        engine->agentLoop().localPlans().localPlanActions().install("Show audit log",
                                           [this](const LocalPlanActions::Request& request, const CancelToken&) {
                                               const auto found = localAnswers.find(request.prompt);
                                               return found == localAnswers.end() ? ToolResult::failure(QString())
                                                                                  : found->second;
                                           });
    }

    void TearDown() override
    {
        // No job may outlive the test's server and registry.
        engine->stop();
        processEventsUntil([this] {
            return RunPartsSeed(engine->runs()).background().tokens().isEmpty() && engine->runs().runningTasks().isEmpty();
        });
        AgentToolFixture::TearDown();
        StudioPreferences& preferences = StudioPreferences::shared();
        preferences.setQueueMode(saved.queueMode);
        preferences.setHyperArmyEnabled(saved.hyperArmy);
        preferences.setUseAllModelsEnabled(saved.useAllModels);
        preferences.setSuperMaxEnabled(saved.superMax);
        preferences.setWorkerCount(saved.workerCount);
        preferences.setBlueprintBeforeExecute(saved.blueprintBeforeExecute);
    }

    // Models answer through the registry, and the Ollama check finds the scripted server.
    void bindModel()
    {
        engine->setRegistry(&registry);
        UserDefaults::standard().setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort),
                                            model.http().port());
        AIClient::installPresetEndpoints();
    }

    // A run as the walk hands it to the worker routes: an action request in the Demo
    // folder, composed with a context block.
    std::shared_ptr<ForegroundRun> makeRun(const QString& prompt, AgentMode mode = AgentMode::fast)
    {
        auto run = std::make_shared<ForegroundRun>();
        run->prompt = prompt;
        run->lower = prompt.toLower();
        run->context = "ACTIVE CHAT PROJECT: Demo";
        run->mode = mode;
        run->profile = profile;
        run->token = std::make_shared<CancelToken>();
        run->root = projects + "/Demo";
        run->composedPrompt = run->context + "\n\nProject folder: " + run->root + "\n\nUser task:\n" + prompt;
        run->reading = RequestReading::read(prompt, run->root);
        run->reading.intent.kind.tag = MasterTaskIntent::KindTag::genericAction;
        run->reading.promptKind = PromptIntentRouter::Kind::action;
        run->chatMode = AgentChatMode::multitask;
        return run;
    }

    QStringList jobTitles() const
    {
        QStringList titles;
        for (const AgentJob& job : engine->live().jobs())
            titles.append(job.title);
        return titles;
    }

    bool hasActivity(const QString& icon, const QString& title, const QString& detail) const
    {
        const QList<AgentActivity>& rows = engine->live().activities();
        return std::any_of(rows.cbegin(), rows.cend(), [&](const AgentActivity& row) {
            return row.icon == icon && row.title == title && row.detail == detail;
        });
    }

    struct SavedPreferences {
        QueueSendMode queueMode = QueueSendMode::afterCurrent;
        bool hyperArmy = true;
        bool useAllModels = false;
        bool superMax = false;
        int workerCount = 1;
        bool blueprintBeforeExecute = true;
    };

    ChatSessionStore sessions;
    ScriptedModelServer model;
    ModelProfile profile;
    ModelRegistry registry;
    SavedPreferences saved;
    std::map<QString, ToolResult> localAnswers; // prompt -> the local plan's answer
    QStringList planAsked;
};
