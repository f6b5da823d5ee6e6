#pragma once

#include "engine/EngineFixture.h"

#include "platform/UserDefaults.h"
#include "services/chat/ChatSessionStore.h"
#include "services/engine/entry/RequestEntry.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/resources/MemoryStabilityService.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectTaskResolver.h"
#include "support/ClosedModelRoutes.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedModelServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <functional>
#include <memory>


inline const QString kSendBusyQueued = QStringLiteral("Agent busy — message queued (or press Stop)");

// The request entry of an installed studio with three sample projects, a bound model
// registry and its own chat history. A foreground run is kept busy unless a test says
// otherwise, so a request that passes every check shows up as the queued prompt.
class RequestEntryFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        closeModelRoutes();
        DuziveInstallLayout::resetForTesting();
        ProjectDiscovery::discoveryPaused.set(false);
        ProjectRegistry::shared().setProjects({});
        const QString install = home.path("DUZIVE");
        ASSERT_TRUE(QDir().mkpath(install + "/DUZIVE.app"));
        ASSERT_TRUE(DuziveInstallLayout::save(
            {install, install + "/DUZIVE.app", install + "/Projects", install + "/Data", "1.0", 0}));
        projects = install + "/Projects";
        calculator = sample("BusinessCalculator");
        tone = sample("ToneGenerator");
        browser = sample("RovevovovareRurEvirori");
        notes = home.path("notes.txt");
        ASSERT_TRUE(writeTestFile(notes, "remember the milk\n"));

        store = std::make_unique<ChatSessionStore>();
        engine.sessions().setSessionStore(store.get());
        engine.sessions().ensureChatSession(std::nullopt);
        scripted = model.profile();
        registry.setProfiles({scripted});
        registry.setActiveProfileID(scripted.id);
        engine.bindRegistry(&registry);
        // A request behind a busy run waits as the queued prompt.
        savedQueueMode = StudioPreferences::shared().queueMode();
        StudioPreferences::shared().setQueueMode(QueueSendMode::afterCurrent);
        // One worker: a request that reaches the route walk's end goes to the agent loop
        // instead of a team of parallel workers.
        savedWorkerCount = StudioPreferences::shared().workerCount();
        StudioPreferences::shared().setWorkerCount(1);
        keepForegroundBusy();
        setMemory(0.40);
    }

    void TearDown() override
    {
        StudioPreferences::shared().setQueueMode(savedQueueMode);
        StudioPreferences::shared().setWorkerCount(savedWorkerCount);
        setMemory(0.40);
        ResourceStabilityMonitor::shared().setMeminfoPath(QStringLiteral("/proc/meminfo"));
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    QString sample(const QString& name)
    {
        EXPECT_TRUE(writeTestFile(projects + "/" + name + "/project.yml", "name: " + name.toUtf8()));
        return projects + "/" + name;
    }

    // A fresh foreground run, young enough that no watchdog frees it.
    void keepForegroundBusy()
    {
        RunPartsSeed(engine.runs()).foreground().markBusy(RunPartsSeed(engine.runs()).foreground().token(), clockScope.clock().now());
    }

    // The monitor's latest reading: `ratio` of the memory in use.
    void setMemory(double ratio)
    {
        const qint64 total = 16'000'000;
        const qint64 available = qint64(total * (1.0 - ratio));
        const QString meminfo = home.path("meminfo");
        ASSERT_TRUE(writeTestFile(meminfo, QStringLiteral("MemTotal: %1 kB\nMemFree: %2 kB\nMemAvailable: %2 kB\n")
                                               .arg(total)
                                               .arg(available)
                                               .toUtf8()));
        ResourceStabilityMonitor::shared().setMeminfoPath(meminfo);
        ResourceStabilityMonitor::shared().refresh();
    }

    void send(const QString& prompt, bool attachFile = false, RequestOrigin origin = RequestOrigin::typed,
              const std::optional<QString>& projectRoot = std::nullopt,
              const std::optional<AgentMode>& mode = std::nullopt)
    {
        if (attachFile)
            stage(notes, false);
        engine.send(prompt, QString(), projectRoot, mode, std::nullopt, false, origin);
    }

    // Puts a file or folder into the composer for the next send.
    void stage(const QString& path, bool directory)
    {
        QList<ChatAttachment> staged = engine.live().pendingAttachments();
        staged.append(ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), directory});
        engine.chatPanel().stageAttachments(staged);
    }

    QStringList rows() const
    {
        QStringList out;
        for (const ChatMessage& m : engine.live().messages())
            out << caseName(m.role) + QStringLiteral(": ") + m.text;
        return out;
    }

    QStringList activityTitles() const
    {
        QStringList out;
        for (const AgentActivity& a : engine.live().activities())
            out << a.title;
        return out;
    }

    QString projects, calculator, tone, browser, notes;
    std::unique_ptr<ChatSessionStore> store;
    ScriptedModelServer model;
    ModelRegistry registry;
    ModelProfile scripted;
    QueueSendMode savedQueueMode = QueueSendMode::afterCurrent;
    int savedWorkerCount = 1;
};
