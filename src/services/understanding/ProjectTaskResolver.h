#pragma once

#include "services/understanding/LocalIntentRouterPlan.h"
#include "services/projects/ChatDirectory.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct ScaffoldedProject;

// Requests about the user's projects as a whole: delete, list, show errors, rebuild,
// start a second copy, switch the chat to another project. Finds projects on disk by
// name and never deletes or opens anything itself. Arguments named `lower` are the
// request in lower case; the others take it as typed.
namespace ProjectTaskResolver {

struct DeleteIntent {
    QString path;        // the folder found
    QString displayName; // its last path component
    bool operator==(const DeleteIntent&) const = default;
};
struct SwitchIntent {
    QString path; // as found
    QString displayName;
    bool operator==(const SwitchIntent&) const = default;
};
struct CrossProjectTask {
    QString path; // normalised
    QString displayName;
    bool operator==(const CrossProjectTask&) const = default;
};

// "run again", "rebuild" and the like.
bool looksLikeRerun(const QString& lower);
bool looksLikeDeleteProject(const QString& lower);
// A single project to delete; none for a list ("each", "either", "both") or a name that
// matches no project on disk.
std::optional<DeleteIntent> deleteIntent(const QString& prompt);
// The names of "delete both X and Y", in order.
std::optional<QStringList> parseEachBothTargets(const QString& prompt);
// One intent per name found on disk, in order; names not found are skipped.
QList<DeleteIntent> multiDeleteIntents(const QString& prompt);

// "list projects", "show repos" and the like.
bool looksLikeListProjects(const QString& lower);
// The chat's Markdown list of the projects, in the given order: the first 20, each with
// its path and whether something still exists there.
QString formatProjectList(const QList<ScaffoldedProject>& projects);
// The same for the registry's visible projects; main thread (the registry lives there).
QString formatProjectList();
// The chat's Markdown list of repository folders with their agents.
QString formatRepositoryList(const QList<ChatDirectory::Folder>& groups);
QString formatRepositoryList();

bool looksLikeShowErrors(const QString& lower);
bool looksLikeDebugBuild(const QString& lower);
// Build (and run, or show the errors of) the chat's project; none when it does not
// exist or the request asks for none of these.
std::optional<LocalIntentRouter::Plan> debugPlan(const QString& projectRoot, const QString& lower);
bool looksLikeForceNewScaffold(const QString& lower);

// "switch to X", "work on X": the project found for X; none for a list request.
std::optional<SwitchIntent> switchIntent(const QString& prompt);
// A task that names a project other than the current one.
std::optional<CrossProjectTask> resolveCrossProject(const QString& prompt, const std::optional<QString>& currentPath);

} // namespace ProjectTaskResolver
