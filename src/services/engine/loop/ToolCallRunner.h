#pragma once

#include "services/ai/AIChatResult.h"
#include "services/engine/AgentRunContext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class QObject;

// One agent tool call, whoever asks for it: announced everywhere, guarded, run (audit,
// remote offload or the dispatcher), reflected into the engine and the chat, and added
// to the caller's conversation as a call and its result.
class ToolCallRunner {
public:
    explicit ToolCallRunner(AgentLoop& loop);

    // The one road of every agent tool call: announce, guard, run, reflect the result
    // and append the call and its result to `apiMessages`. Never fails: every failure is
    // the returned text. `apiMessages` and `run` belong to the caller, which keeps them
    // alive until the call returns.
    QCoro::Task<QString> runOneTool(QString name, QJsonObject args, std::optional<QString> projectRoot,
                                    AIMessages& apiMessages, bool logToChat, std::optional<QUuid> jobID,
                                    AgentRunContext& run);
    // The max-mode reminder added to the result of a write, edit or build.
    QString maxModeWriteHint(const QString& name) const;

private:
    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
