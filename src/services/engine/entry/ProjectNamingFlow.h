#pragma once

#include "services/tools/ToolResult.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ActivityRecorder;
class CancelToken;
class ChatSessionController;
class EngineWorkspaceActions;
class LiveState;
class QObject;
class RunFlows;
class RunStatusLine;

// A new project gets its folder at once, without a model, under a short professional
// name; when the request gives none, the request is kept until the user's next message
// supplies one. Also moves the chat to a known project that a request names. Main
// thread only.
class ProjectNamingFlow {
public:
    // `workspaceActions` may be null (nothing to ask); the scaffold on the pool ends with
    // `context` (the engine).
    ProjectNamingFlow(const LiveState& live, ActivityRecorder& activity, RunStatusLine& statusLine,
                      ChatSessionController& sessions, RunFlows& runs, EngineWorkspaceActions* workspaceActions,
                      QObject& context);
    ProjectNamingFlow(const ProjectNamingFlow&) = delete;
    ProjectNamingFlow& operator=(const ProjectNamingFlow&) = delete;

    // Receives the answer of a create operation that answered the scaffolding marker, once
    // the new project has been written and the chat moved there.
    void setFinishedHandler(std::function<void(const QString& result)> handler) { m_finished = std::move(handler); }

    // The create request waiting for a name; absent when no name question is open.
    const std::optional<QString>& pendingPrompt() const { return m_pendingPrompt; }

    // None when the request is no create request for this flow; else the marker or the
    // path of the project the chat now works in.
    std::optional<QString> handleCreateProjectRequest(const QString& prompt);
    // None when no name question is open; else the marker (asked again) or the path.
    std::optional<QString> handlePendingProjectNameReply(const QString& reply);
    // Creates or reuses the folder `name` under `root` and moves the chat there; the
    // pending-name marker when `name` is no proper folder name, the scaffolding marker
    // while a new project is written on the pool.
    QString finishCreateProject(const QString& name, const QString& projectType, const QString& root,
                                const QString& userPrompt);
    // Moves the chat to a known project that the prompt names.
    void routeChatToReferencedProject(const QString& prompt, const std::optional<QString>& currentRoot);

private:
    // The folder exists and holds something: the chat moves there instead of a copy.
    QString reuseExistingProject(const QString& name, const QString& path, const QString& userPrompt);
    // A fresh scaffold of `projectType` in `path`, written on the pool (Stop ends it); the
    // finished handler then gets the path, or the pending-name marker when it failed.
    QString scaffoldNewProject(const QString& name, const QString& projectType, const QString& root,
                               const QString& path, const QString& userPrompt);
    QCoro::Task<void> scaffoldOnPool(QString name, QString projectType, QString root, QString path, QString userPrompt,
                                     std::shared_ptr<CancelToken> token);
    // The chat's answer to the scaffold's report: moved into the new project, or left
    // where it was with the error.
    QString concludeScaffold(const QString& name, const QString& path, const QString& userPrompt,
                             const ToolResult& report);

    const LiveState& m_live;
    ActivityRecorder& m_activity;
    RunStatusLine& m_statusLine;
    ChatSessionController& m_sessions;
    RunFlows& m_runs;
    EngineWorkspaceActions* const m_workspaceActions;
    QObject& m_context;
    std::optional<QString> m_pendingPrompt;
    std::function<void(const QString& result)> m_finished;
};
