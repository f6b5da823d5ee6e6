#pragma once

#include "engine/AppleProjectFixture.h"

#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/chat/ChatWebSearch.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/PromptIntentRouter.h"
#include "support/ClosedModelRoutes.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedModelServer.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"

#include <map>

// One foreground route called directly with a run filled in as the route walk would:
// a scripted model behind the engine's registry (every other model route closed), a
// scripted local planner, scripted Apple tools and real project folders.
class ForegroundRouteFixture : public AppleProjectFixture {
protected:
    void SetUp() override
    {
        AppleProjectFixture::SetUp();
        closeModelRoutes();
        // The scripted server stands as this machine's Ollama, so that the availability
        // check finds its model online.
        UserDefaults::standard().setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort),
                                            model.http().port());
        AIClient::installPresetEndpoints();
        // The loop and the chat reply search the web for some requests: never off this
        // machine.
        ChatWebSearch::searchBaseURL.set(QStringLiteral("http://127.0.0.1:9/"));
        ChatWebSearch::weatherBaseURL.set(QStringLiteral("http://127.0.0.1:9"));
        StudioPreferences& preferences = StudioPreferences::shared();
        m_savedAutoRoute = preferences.autoModelRoute();
        m_savedAllModels = preferences.useAllModelsEnabled();
        preferences.setAutoModelRoute(false);
        preferences.setUseAllModelsEnabled(false);

        profile = model.profile(QStringLiteral("Route Model"));
        registry.setProfiles({profile});
        // A cache of its own: the shared one may still hold an earlier test's answers.
        registry.setAvailabilityCache(&availability);
        // Set directly: binding would also ping the server.
        engine->setRegistry(&registry);
        QObject::connect(&engine->live(), &LiveState::jobProgressChanged, engine.get(), [this] {
            const JobProgressSnapshot& bar = engine->live().jobProgress();
            progressSeen.append({bar.fraction, bar.phase, bar.detail});
        });
        engine->agentLoop().localPlans().setLocalPlanSource([this](QString prompt, QString, QList<ChatAttachment>, bool) {
            plannedFor.append(prompt);
            const auto found = plans.find(prompt);
            return found == plans.end() ? std::nullopt : std::optional<LocalIntentRouter::Plan>(found->second);
        });
    }

    void TearDown() override
    {
        StudioPreferences::shared().setAutoModelRoute(m_savedAutoRoute);
        StudioPreferences::shared().setUseAllModelsEnabled(m_savedAllModels);
        AppleProjectFixture::TearDown();
    }

    // The run as the walk hands it over: both readings taken, the engine's stop token
    // shared with the run.
    std::shared_ptr<ForegroundRun> makeRun(const QString& prompt, const QString& root = QString())
    {
        auto run = std::make_shared<ForegroundRun>();
        run->prompt = prompt;
        run->lower = prompt.toLower();
        run->profile = profile;
        run->token = std::make_shared<CancelToken>();
        run->root = root;
        run->composedPrompt = prompt;
        const std::optional<QString> rootOrNone = root.isEmpty() ? std::nullopt : std::optional<QString>(root);
        run->reading = RequestReading::read(prompt, rootOrNone);
        RunPartsSeed(engine->runs()).foreground().markBusy(run->token, RunPartsSeed(engine->runs()).foreground().startedAt());
        RunPartsSeed(engine->runs()).foreground().leaveBusy();
        engine->chatPanel().rememberUserPrompt(prompt);
        return run;
    }

    // The newest activity row with that title, if any.
    std::optional<AgentActivity> activity(const QString& title) const
    {
        for (const AgentActivity& row : engine->live().activities()) {
            if (row.title == title)
                return row;
        }
        return std::nullopt;
    }

    // The newest "Intent route: " line of the log, if any.
    static QString newestIntentRouteLine()
    {
        for (const StudioLogEntry& entry : StudioLog::entries()) {
            if (entry.message.startsWith(QStringLiteral("Intent route: ")))
                return entry.message;
        }
        return QString();
    }

    QStringList thinkingTexts() const
    {
        QStringList texts;
        for (const AgentThinkingLine& line : engine->live().thinkingLines())
            texts.append(line.text);
        return texts;
    }

    // Fraction, phase and detail of the bar now.
    std::tuple<double, QString, QString> progress() const
    {
        const JobProgressSnapshot& bar = engine->live().jobProgress();
        return {bar.fraction, bar.phase, bar.detail};
    }

    // Every state of the bar since the test began, in order.
    QList<std::tuple<double, QString, QString>> progressSeen;
    ScriptedModelServer model;
    ModelProfile profile;
    ModelAvailabilityCache availability;
    ModelRegistry registry;
    std::map<QString, LocalIntentRouter::Plan> plans;
    QStringList plannedFor;

private:
    bool m_savedAutoRoute = true;
    bool m_savedAllModels = false;
};
