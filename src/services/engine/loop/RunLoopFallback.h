#pragma once

#include "services/understanding/RequestReading.h"

#include "models/ChatAttachment.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/common/AgentSessionStats.h"
#include "services/engine/loop/ModelStepOutcome.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>

class AgentLoop;
class AgentLoopObserver;
class QObject;

// The decision chain a run enters when its model step fails: the recovery for a
// time-out; for an unreachable model the local tools, a finished build or the project
// check; otherwise the slow path. Only when nothing local answers and the failure is not
// one shown calmly does the run end with an error.
class RunLoopFallback {
public:
    explicit RunLoopFallback(AgentLoop& loop);

    // Where a run goes when its model step fails (`failure` is not an answer): a text
    // ends the run with that answer; otherwise it throws. `reading` is the run's reading
    // of its task, when the run has one.
    QCoro::Task<QString> runLoopFallbackAfterModelFailure(ModelStepOutcome failure, int step,
                                                          double timeoutSeconds, QString userPrompt,
                                                          std::optional<QString> projectRoot,
                                                          std::optional<QUuid> jobID, QList<ChatAttachment> attachments,
                                                          std::optional<ChatAttachmentContext::InferredTask> inferred,
                                                          AgentSessionStats stats,
                                                          std::optional<RequestReading> reading = std::nullopt);

private:
    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
};
