#pragma once

#include <QList>
#include <QString>

struct ScaffoldedProject;

// Requests about the projects that already exist: rerun, delete, list, switch.
namespace ProjectTaskResolver {

// "run again", "rebuild" and the like in a lower-cased request.
bool looksLikeRerun(const QString& lower);
// "list projects", "show repos" and the like in a lower-cased request.
bool looksLikeListProjects(const QString& lower);

// The chat's Markdown list of the projects, in the given order: the first 20, each with
// its path and whether something still exists there.
QString formatProjectList(const QList<ScaffoldedProject>& projects);
// The same for the registry's projects; main thread (the registry lives there).
QString formatProjectList();

} // namespace ProjectTaskResolver
