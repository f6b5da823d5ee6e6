#pragma once

#include "models/ModelProfile.h"
#include "services/projects/SmokeTestProtocol.h"

#include <QCoroTask>
#include <QString>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class QObject;

// The implementation gate: a generated project whose smoke audit still fails after a
// build run goes back to the agent with a mandatory prompt, is rebuilt and audited
// again, a bounded number of times.
class ImplementationGate {
public:
    explicit ImplementationGate(AgentLoop& loop);

    // After a build run: a generated Xcode project (a "project.yml" in the root) whose
    // smoke audit fails is sent back to the agent up to 3 times. True when the project
    // may be treated as functional; otherwise the chat says what is still missing.
    QCoro::Task<bool> ensureProjectFunctionalGate(QString projectRoot, QString taskPrompt, ModelProfile profile);
    // Re-runs the agent in fast mode with a mandatory implementation prompt, rebuilds and
    // audits again, at most `maxAttempts` times (at least 1); returns the latest audit.
    // Without a model registry nothing is retried. A stop ends the attempts.
    QCoro::Task<SmokeTestProtocol::AuditResult> retryImplementationUntilFunctional(QString projectRoot,
                                                                                   QString taskPrompt,
                                                                                   ModelProfile profile,
                                                                                   int maxAttempts);

private:
    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
