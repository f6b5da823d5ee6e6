#pragma once

#include "engine/AgentToolFixture.h"

#include "services/chat/ChatSessionStore.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/understanding/PromptIntentRouter.h"
#include "support/ClosedModelRoutes.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <memory>

// The build and plan routes run on their own, outside the route walk: a run filled in as
// the walk would fill it, an engine with the real tools and its own chat history, and the
// shared preferences these routes read put back afterwards.
class ForegroundBuildRouteFixture : public AgentToolFixture {
protected:
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        closeModelRoutes();
        engine->sessions().setSessionStore(&store);
        engine->sessions().ensureChatSession(std::nullopt);
        StudioPreferences& preferences = StudioPreferences::shared();
        savedHyperArmy = preferences.hyperArmyEnabled();
        savedWorkers = preferences.workerCount();
    }

    void TearDown() override
    {
        StudioPreferences::shared().setHyperArmyEnabled(savedHyperArmy);
        StudioPreferences::shared().setWorkerCount(savedWorkers);
        AgentToolFixture::TearDown();
    }

    std::shared_ptr<ForegroundRun> makeRun(const QString& prompt, const QString& root)
    {
        auto run = std::make_shared<ForegroundRun>();
        run->prompt = prompt;
        run->lower = prompt.toLower();
        run->profile.id = QUuid::createUuid();
        run->profile.name = QStringLiteral("Route Model");
        run->token = std::make_shared<CancelToken>();
        run->root = root;
        run->composedPrompt = prompt;
        run->reading = RequestReading::read(prompt, root);
        return run;
    }

    QStringList thinkingTexts() const
    {
        QStringList texts;
        for (const AgentThinkingLine& line : engine->live().thinkingLines())
            texts.append(line.text);
        return texts;
    }

    // The "Intent route:" lines of the log, oldest first.
    static QStringList intentRouteLines()
    {
        QStringList lines;
        for (const StudioLogEntry& entry : StudioLog::entries()) {
            if (entry.level == QLatin1String("INFO") && entry.message.startsWith(QLatin1String("Intent route: ")))
                lines.prepend(entry.message);
        }
        return lines;
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Installed before SetUp makes the engine.
    TestClock::Scope clockScope;
    ChatSessionStore store;
    bool savedHyperArmy = true;
    int savedWorkers = 1;
};
