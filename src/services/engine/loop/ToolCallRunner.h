#pragma once

#include "services/tools/ToolCallParsing.h"

#include "services/ai/AIChatResult.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/tools/ToolResult.h"
#include "services/tools/ToolSpec.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

class AgentLoop;
class AgentLoopHost;
class AgentLoopObserver;
class QObject;

// One agent tool call, whoever asks for it: announced everywhere, guarded, run (remote
// offload or the dispatcher), reflected into the engine and the chat, and added
// to the caller's conversation as a call and its result.
class ToolCallRunner {
public:
    explicit ToolCallRunner(AgentLoop& loop);

    // The one road of every agent tool call: announce, guard, run, reflect the result
    // and append the call and its result to `apiMessages`. Never fails: every failure is
    // the returned result's text. `apiMessages` and `run` belong to the caller, which keeps them
    // alive until the call returns.
    QCoro::Task<ToolResult> runOneTool(QString name, QJsonObject args, std::optional<QString> projectRoot,
                                    AIMessages& apiMessages, bool logToChat, std::optional<QUuid> jobID,
                                    AgentRunContext& run);
    // The same in a folder already made (the run's own): it is not normalised again.
    QCoro::Task<ToolResult> runOneToolInFolder(QString name, QJsonObject args, std::optional<WorkspacePath> folder,
                                               AIMessages& apiMessages, bool logToChat, std::optional<QUuid> jobID,
                                               AgentRunContext& run);
    // The max-mode reminder added to the result of a write, edit or build.
    QString maxModeWriteHint(const QString& name) const;

    // A call the model made that cannot run as written (its `problem` says why): added to
    // `apiMessages` with an answer that says so instead of a result, and shown in the
    // thoughts. Nothing runs.
    void answerUnrunnableCall(const ToolExecutor::ParsedToolCall& call, AIMessages& apiMessages);
    // The message that answers a reply whose every call could not run.
    static QString unrunnableCallsCorrection(const QList<ToolExecutor::ParsedToolCall>& calls);
    // The calls as the conversation records them, one per line.
    static QString callsAsWritten(const QList<ToolExecutor::ParsedToolCall>& calls);

private:
    // The one road itself: `projectRoot` is the folder as the caller wrote it, for the
    // steps around the call; `folder` its value, which the dispatch takes.
    QCoro::Task<ToolResult> runTool(QString name, QJsonObject args, std::optional<QString> projectRoot,
                                    std::optional<WorkspacePath> folder, AIMessages& apiMessages, bool logToChat,
                                    std::optional<QUuid> jobID, AgentRunContext& run);
    // The words a call is shown under: its cursor line and its human summary.
    struct CallWords {
        QString cursor;
        QString summary;
    };
    // Publishes the run's counters when the run shows them.
    void publishStats(const AgentRunContext& run);
    // Keeps the run's last build error, and shows it when the run's build state is the
    // engine's.
    void recordBuildError(AgentRunContext& run, const std::optional<QString>& error);
    // Counts the call and announces it in the live status, the thoughts, the log and (with
    // `recordWork`) the work record.
    CallWords announceTool(const QString& name, const ToolSpec& traits, const QJsonObject& args, bool logToChat,
                           AgentRunContext& run, bool recordWork);
    // The logged refusal of a media tool on a task that asks for no image; none when allowed.
    std::optional<QString> refuseMediaTool(const QString& name, const ToolSpec& traits, const AgentRunContext& run);
    // The project memory's refusal of a call, reported and added to the conversation; none when allowed.
    std::optional<QString> refuseByProjectMemory(const QString& name, const ToolSpec& traits, const QJsonObject& args,
                                                 const std::optional<QString>& projectRoot, AIMessages& apiMessages,
                                                 bool logToChat, const QString& summary);
    // Reflects a result into the build error, the counters, the log, the thoughts, mission progress and the chat.
    // A failure the chat shows the quiet way answers the project root its repair runs for.
    std::optional<QString> reflectResult(const QString& name, const ToolSpec& traits, const std::optional<QString>& projectRoot,
                       const ToolResult& result, bool logToChat, bool streaming, const std::optional<QUuid>& jobID,
                       const CallWords& words, AgentRunContext& run);
    // What the tool reported it did, shown in the views: canvas, changed files, opened
    // projects, media rows and the browser. Nothing is read from the result's text.
    void reflectToolEffects(const QString& name, const QList<ToolEffect>& effects,
                            const std::optional<QString>& projectRoot, const QString& summary);

    AgentLoop& m_loop;
    QObject& m_context;
    AgentLoopObserver& m_observer;
    AgentLoopHost& m_host;
};
