#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class AgentEngine;
namespace ProjectBuildStatus {
struct Readiness;
}

// "Is my project ready?" answered from the disk at once: no model, no foreground run and
// no workers. Only opening the project in Xcode runs as a short task of its own. Main
// thread only.
class ReadinessAnswer {
public:
    explicit ReadinessAnswer(AgentEngine& engine);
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

    AgentEngine& m_engine;
};
