#pragma once

#include "services/cloud/CloudProjectSync.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Cloud projects are worked on in one scratch folder per project inside the install's
// cloud scratch folder ("Data/cloud-temp"): opening one reuses a usable local copy (and
// checks the server for a newer version in the background) or downloads it, and keeps
// ".cloud-meta.json" beside the project's files with the server version it holds.
// Main thread, except projectId(), which is pure apart from reading the install layout.
namespace PullToTempWorkspace {

// The normalised cloud scratch folder of the install.
QString scratchRoot();
// The cloud project id of a folder inside the scratch folder: the first path component
// below it. None for the scratch folder itself and for any folder outside it.
std::optional<QString> projectId(const QString& tempPath);
// The scratch folder of a project (no check of the id).
QString tempFolder(const QString& projectId);

// The project's scratch folder, ready to work in: reused when `forceRefresh` is false
// and it holds a visible entry, else downloaded afresh (the old folder removed first).
// Either way the folder is bound to the project for the change sync. An id that is not
// one plain path component is refused before any folder is touched.
QCoro::Task<CloudOpenOutcome> openProject(QString projectId, bool forceRefresh);

// The server version the folder is believed to hold: its meta file, else the version
// opened earlier in this run, else 0. Main thread.
qint64 localVersion(const QString& projectId, const QString& tempRoot);

// Tests only: forget the versions opened in this run.
void resetForTesting();

} // namespace PullToTempWorkspace
