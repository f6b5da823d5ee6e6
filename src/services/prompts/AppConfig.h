#pragma once

#include "models/AgentMode.h"
#include "services/understanding/RequestReading.h"

#include <QString>
#include <optional>

// The texts that tell a language model who it is and how to work. Pure functions of
// their arguments and of a few readings made anew on every call (the strict-obedience
// preference, the home folder, the install layout, the editor rule files), so a changed
// preference or layout applies to the next prompt; safe from any thread.
namespace AppConfig {

// The system message that opens every conversation of the agent's run loop.
QString systemPrompt(AgentMode mode, const std::optional<QString>& projectRoot, const std::optional<QString>& taskPrompt);
// The same for a task already read (for `projectRoot`); none is no task.
QString systemPrompt(AgentMode mode, const std::optional<QString>& projectRoot, const RequestReading* task);
// The short prompt for remote providers that build a Mac app into an existing project.
// A run without a project of its own (no root, an empty one, or a folder that only holds
// projects) is told to make its project first: it is never sent into that folder.
QString compactFrontierBuildSystemPrompt(const std::optional<QString>& projectRoot);
// The reminder after a build answered in prose: write the code into the project's
// Sources folder, or, without a project, make the project first.
QString buildIncompleteCorrection(const std::optional<QString>& projectRoot);
// The code-generator and Mac-app-build rules appended to build prompts.
QString macAppBuildPromptBlock();
// The request wants complete code or scripts (substring tests on the lower-cased text).
bool looksLikeCodeScriptInstallRequest(const QString& text);

} // namespace AppConfig
