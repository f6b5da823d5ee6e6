#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class ActivityRecorder;
class ChatSessionController;
class EngineHostServices;
class EngineWorkspaceActions;
class PostBuildRepairs;
class ReasoningTrace;
class RunFlows;
class RunStatusLine;
namespace ProjectBuildStatus {
struct Readiness;
}

// "Is my project ready?" answered from the disk at once: no model, no foreground run and
// no workers. Only opening the project in Xcode runs as a short task of its own. Main
// thread only.
class ReadinessAnswer {
public:
    // `workspaceActions` and `hostServices` may be null (nothing to ask).
    ReadinessAnswer(ActivityRecorder& activity, ReasoningTrace& trace, RunStatusLine& statusLine,
                    ChatSessionController& sessions, RunFlows& runs, PostBuildRepairs& postBuild,
                    EngineWorkspaceActions* workspaceActions, EngineHostServices* hostServices);
    ReadinessAnswer(const ReadinessAnswer&) = delete;
    ReadinessAnswer& operator=(const ReadinessAnswer&) = delete;

    // Answers the question from the disk, without a model or a run; opens the project in
    // Xcode first when the question asks for it. An absent or empty root means the
    // install's projects folder.
    void handleProjectReadinessQuestion(const QString& prompt, const std::optional<QString>& projectRoot);

private:
    // The diagnosis and the next step of the reasoning timeline for the verdict.
    void traceVerdict(const ProjectBuildStatus::Readiness& readiness, bool wantsOpen);
    // The answer in the chat, and the chat moved to a project that was found.
    void answerFromDisk(const ProjectBuildStatus::Readiness& readiness, bool wantsOpen, const QString& root);
    // Opens a ready project in Xcode, then answers and moves the chat to it; ends at its
    // await once the engine is gone.
    QCoro::Task<void> openReadyProjectInXcode(ProjectBuildStatus::Readiness readiness);

    ActivityRecorder& m_activity;
    ReasoningTrace& m_trace;
    RunStatusLine& m_statusLine;
    ChatSessionController& m_sessions;
    RunFlows& m_runs;
    PostBuildRepairs& m_postBuild;
    EngineWorkspaceActions* const m_workspaceActions;
    EngineHostServices* const m_hostServices;
};
