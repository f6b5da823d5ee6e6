#pragma once

#include "platform/Setting.h"

#include <QString>
#include <QStringList>

class ProjectRegistry;
class SubProjectStore;

// The one-time clean-up of project folders named after the words of a request: broken
// folders under the projects root are grouped by the project they stand for, the most
// complete of each group gets a proper name and the others are removed.
namespace ProjectFolderRepair {

// Set once a run has reported something; from then on the repair does nothing.
inline const Setting<bool> repairDone{"duzive.projectFolderRepairDone", false};

// The report lines, in the order of the actions; empty when nothing was done. Keeps
// the shared project registry and sub-project list in step.
QStringList repairBrokenFolders(const QString& projectsRoot);
// The same over the given registry and sub-project list.
QStringList repairBrokenFolders(const QString& projectsRoot, ProjectRegistry& registry, SubProjectStore& subProjects);

} // namespace ProjectFolderRepair
