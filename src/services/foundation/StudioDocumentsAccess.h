#pragma once

#include <QString>

// The install-location chooser of the settings window: the user picks a parent folder
// and an install folder "DUZIVE" with a copy of the application, Projects and Data is
// made there and recorded as the install layout. Main thread.
namespace StudioDocumentsAccess {

// True when a new install layout was saved.
bool requestFolderAccess();

// Builds the install at `root` and saves its layout (the chooser's second half).
bool applyInstallRoot(const QString& root);

} // namespace StudioDocumentsAccess
