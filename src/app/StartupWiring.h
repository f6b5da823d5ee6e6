#pragma once

#include "app/ServiceLifecycleContext.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;

// What the main workspace sets up each time it is shown: the stores bound to each other
// and to the shared services, the callbacks through which the engine and the workspace
// drive the window, what the last run left resumed, the monitors and the update check
// started, and in the end-to-end test mode the one injected prompt. Every step replaces
// or keeps what an earlier run set, so running it again is harmless. The steps and their
// order are the main-workspace stage of the service table (ServiceLifecycle); the steps
// with more than one line live here. Main thread.
namespace StartupWiring {

// Runs the main-workspace stage. `workspaceActions` and `hostServices` are the engine's
// own (given to it at construction): the workspace requests are bound here to
// `workspace`, the cloud push to the sync.
void wireMainWorkspace(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry, MediaStore& media,
                       AppWorkspaceActions& workspaceActions, AppHostServices& hostServices);
// Runs the main workspace's first-frame stage: its monitors, polls and the update check.
void wireMainWorkspaceAfterFirstFrame(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry,
                                      MediaStore& media, AppWorkspaceActions& workspaceActions,
                                      AppHostServices& hostServices);

// The sub-project list is read from disk only when the install is there (the layout's
// application and projects folders exist).
void refreshSubProjectsWhenInstalled();

// The engine restores the best chat for the workspace's open folder (none when no folder
// is open).
void restoreChatOnLaunch(AgentEngine& agent, const WorkspaceStore& workspace);

// The end-to-end test mode's prompt for `agent` (see scheduleEndToEndPrompt), kept
// pending for the process.
void startEndToEndPrompt(AgentEngine& agent);

// The engine bound to the cloud chat sync: the sync reads the engine's live state and
// hands it the phone's requests, and the engine's pushes (through its `host`) reach the
// sync after each change. The launch task binds the same way.
void bindChatSync(AgentEngine& agent, AppHostServices& host);

// ---- the workspace's callbacks, one installer each ----
// The workspace opened a project: the engine starts a new chat for it or resumes its
// latest one, and the chat index is read again.
void installProjectOpenedHook(WorkspaceStore& workspace, AgentEngine& agent);
// A media file opened from the workspace is selected in the media library.
void installOpenMediaHook(WorkspaceStore& workspace, MediaStore& media);

// The session saved before a restart: its project reopened, its prompt put back as the
// queued prompt (nothing is sent). Nothing in the end-to-end mode.
void applyRestartResume(AgentEngine& agent, WorkspaceStore& workspace);

// ---- the end-to-end test mode ----
struct EndToEndActions {
    std::function<void(const std::optional<QString>& projectPath)> startNewChat;
    std::function<void(const QString& prompt, const std::optional<QString>& projectRoot)> send;
};
// With "DUZIVE_E2E_PROMPT" not blank: quit confirmation off for the process, and 2.5 s
// later a new chat for "DUZIVE_E2E_PROJECT" (trimmed and normalised; none when blank)
// and the prompt sent exactly as read. Returns the pending timer (dropping it cancels
// the prompt), or null when the mode is off.
std::shared_ptr<void> scheduleEndToEndPrompt(QObject* context, EndToEndActions actions);

} // namespace StartupWiring
