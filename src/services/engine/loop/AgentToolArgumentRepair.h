#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace LocalIntentRouter {
struct Plan;
}

// The small rules on both sides of one agent tool call. Before the call, the arguments
// of "scaffold_project" and "build_project" are completed so that the tool works on
// the project the user means even when the model left out the folder, the name or the
// kind; after it, a folder or a media file is read out of the tool's text. An argument
// counts only when it is text. Every function here is linear in its input, keeps no
// state and changes nothing; the extractors test candidate paths for existence.
namespace AgentToolArgumentRepair {

// The projects folder of the install (normalised), the folder that holds projects.
QString projectsFolder();
// A folder that holds projects rather than being one: the projects folder itself, or
// any folder named "Projects".
bool isContainerFolder(const QString& path);

// The arguments completed from the chat's project root when that root is a concrete
// project the prompt agrees with; none when there is no root, when the prompt names a
// different project, or when the root is only a container.
std::optional<QJsonObject> preferConcreteProjectToolArgs(const QJsonObject& args,
                                                         const std::optional<QString>& projectRoot,
                                                         const QString& prompt);
// The completed arguments of a scaffold and of a build call (never none).
QJsonObject enrichScaffoldProjectArgs(const QJsonObject& args, const std::optional<QString>& projectRoot,
                                      const QString& prompt);
QJsonObject enrichBuildProjectArgs(const QJsonObject& args, const std::optional<QString>& projectRoot,
                                   const QString& prompt);
// The arguments a dispatched call runs with: the two enrichers above for their tools,
// the arguments unchanged for any other name.
QJsonObject repairedToolArgs(const QString& name, const QJsonObject& args,
                             const std::optional<QString>& projectRoot, const QString& prompt);

// The folder the first "scaffold_project" step of a local plan creates.
std::optional<QString> scaffoldOutputPath(const LocalIntentRouter::Plan& plan, const QString& projectRoot);

// True when a build task's text-only answer must not be accepted because a new app
// build must change files. The engine's last user prompt wins over the task prompt
// when it is not empty; the project root is not read.
bool directBuildNeedsMutation(const QString& lastUserPrompt, const QString& taskPrompt,
                              const std::optional<QString>& projectRoot = std::nullopt);

} // namespace AgentToolArgumentRepair
