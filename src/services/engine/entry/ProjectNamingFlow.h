#pragma once

#include <QString>
#include <optional>

class AgentEngine;

// A new project gets its folder at once, without a model, under a short professional
// name; when the request gives none, the request is kept until the user's next message
// supplies one. Also moves the chat to a known project that a request names. Main
// thread only.
class ProjectNamingFlow {
public:
    explicit ProjectNamingFlow(AgentEngine& engine);
    ProjectNamingFlow(const ProjectNamingFlow&) = delete;
    ProjectNamingFlow& operator=(const ProjectNamingFlow&) = delete;

    // The create request waiting for a name; absent when no name question is open.
    const std::optional<QString>& pendingPrompt() const { return m_pendingPrompt; }

    // None when the request is no create request for this flow; else the marker or the
    // path of the project the chat now works in.
    std::optional<QString> handleCreateProjectRequest(const QString& prompt);
    // None when no name question is open; else the marker (asked again) or the path.
    std::optional<QString> handlePendingProjectNameReply(const QString& reply);
    // Creates or reuses the folder `name` under `root` and moves the chat there; the
    // marker when `name` is no proper folder name.
    QString finishCreateProject(const QString& name, const QString& projectType, const QString& root,
                                const QString& userPrompt);
    // Moves the chat to a known project that the prompt names.
    void routeChatToReferencedProject(const QString& prompt, const std::optional<QString>& currentRoot);

private:
    // The folder exists and holds something: the chat moves there instead of a copy.
    QString reuseExistingProject(const QString& name, const QString& path, const QString& userPrompt);
    // A fresh scaffold of `projectType` in `path`, and the chat with it; the marker when
    // the scaffold failed.
    QString scaffoldNewProject(const QString& name, const QString& projectType, const QString& root,
                               const QString& path, const QString& userPrompt);

    AgentEngine& m_engine;
    std::optional<QString> m_pendingPrompt;
};
