#pragma once

#include "services/engine/missions/MissionHost.h"

#include <functional>

class ChatSessionController;
class RunController;

// The engine's side of the missions: what they ask of the runs and the chat sessions is
// handed on to them as it is.
class AgentEngineMissionHost final : public MissionHost {
public:
    // `registry` gives the bound model registry, null when none is bound; `runs` and
    // `sessions` must outlive this.
    AgentEngineMissionHost(RunController& runs, ChatSessionController& sessions, std::function<ModelRegistry*()> registry);

    AgentJob prependWorkerJob(const QString& title, const QString& prompt, AgentMode mode, const QUuid& profileID,
                              int maxSteps) override;
    void processQueue(const QString& context, const std::optional<QString>& projectRoot, bool useAllSlots) override;
    void enforceQueueCap() override;
    int workerLimit(AgentMode mode, const QString& prompt) const override;
    void startWorkers(const QString& context, const std::optional<QString>& drainRoot) override;
    void failStuckBackgroundJobs() override;
    void syncWorkerProgress() override;
    void syncHyperWorkerProgress() override;
    AgentMode lastRunMode() const override;
    QCoro::Task<QString> executeManifestLightJob(MissionJob job, MissionManifest manifest,
                                                 QString projectRoot) override;
    QCoro::Task<TaskOrchestrator::PlanSelection> waitForPlanChoice(QList<PlanOption> options, QString prompt,
                                                                   ModelProfile model) override;
    void appendAppMessage(const QString& text, ChatFailureKind failure = ChatFailureKind::none) override;
    void appendChatMessage(ChatMessageRole role, const QString& text,
                           ChatFailureKind failure = ChatFailureKind::none) override;
    ModelRegistry* registry() const override;

private:
    RunController& m_runs;
    ChatSessionController& m_sessions;
    const std::function<ModelRegistry*()> m_registry;
};
