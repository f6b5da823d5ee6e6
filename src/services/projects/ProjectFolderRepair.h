#pragma once

#include <QString>
#include <QStringList>

// The one-time clean-up of project folders named after the words of a request: broken
// folders under the projects root are grouped by the project they stand for, the most
// complete of each group gets a proper name and the others are removed.
namespace ProjectFolderRepair {

// The report lines, in the order of the actions; empty when nothing was done.
QStringList repairBrokenFolders(const QString& projectsRoot);

} // namespace ProjectFolderRepair
