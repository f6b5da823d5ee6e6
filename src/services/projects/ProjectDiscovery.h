#pragma once

#include "platform/Setting.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class WorkspacePath;

// Which folders on disk are the user's projects and which must never be offered: the
// projects roots, the discovery pause, the scan exclusion list, the hide rule, the
// rejection of badly named found folders, the preference between two locations of one
// project, and the recognition and kind of a project folder. Paths are compared in the
// form WorkspaceBoundaryGuard::normalizeWorkspacePath gives; exclusions lower-cased. A
// caller that holds a WorkspacePath passes it, and it is not normalised again.
// Reads the user defaults afresh on every call; safe from any thread.
namespace ProjectDiscovery {

// Stored false by the settings window's discovery switch when the user turns discovery
// on; absent (or not a Boolean) means paused.
inline const Setting<bool> discoveryPaused{"projects.discoveryPaused", true};
// Older discovery switches, forced off by migratePrefs().
inline const Setting<bool> searchDesktopFolder{"ws.searchDesktopFolder", false};
inline const Setting<bool> searchDownloadsFolder{"ws.searchDownloadsFolder", false};

// While paused, no project is discovered or found by name on disk.
bool isPaused();

// Turns the older discovery switches off and forgets a last opened folder that is a
// personal folder (Desktop, Downloads, Documents). The workspace owns that key and
// registers it as the LastProjectFolder; until then only the switches are reset.
void migratePrefs();

// The DUZIVE folder in the application-support folder (created when missing).
QString applicationSupportRoot();
// Its "Projects" folder, created with intermediate folders when missing.
QString duziveProjectsRoot();
// The program's own source tree: its "VirovedAruzaz" folder in the application-support
// folder (created when missing) unless the install knows a better source folder.
QString virovedAruzazRoot();

// "<projects>/_settings_test": the scratch folder of the settings self-test.
QString settingsTestScratchFolder();
// The path is that folder or lies inside it. What the self-test makes there is not the
// user's: it is never recorded, made active or listed.
bool isSettingsTestScratch(const QString& path);
bool isSettingsTestScratch(const WorkspacePath& path);

// True for folders kept out of the project lists and the chat restore: personal
// folders (Desktop, Downloads, Documents), paths outside the workspace, the studio's own
// folders, the settings self-test folders and what lies in them, and two fixed test
// folders. Without a name,
// the path's last component is the name.
bool shouldHideFromSidebar(const QString& path, const std::optional<QString>& name = std::nullopt);

// The path is the install's Projects folder or lies inside it.
bool isStudioProjectsPath(const QString& path);
bool isStudioProjectsPath(const WorkspacePath& path);
// Which of two locations of one project to keep: 3 inside the install's Projects
// folder, 2 inside the application-support Projects folder, else 0.
int canonicalPathScore(const QString& path);
int canonicalPathScore(const WorkspacePath& path);

// The scan exclusion list ("ws.excludedProjectPaths"): lower-cased normalised paths.
void excludeFromScan(const QString& path);
void unexcludeFromScan(const QString& path);
void unexcludeFromScan(const WorkspacePath& path);
bool isExcludedFromScan(const QString& path);

// True when a folder the scan found must not become a record: a blank name, a hidden
// folder, a name assembled from request text (see ProjectNameSanitizer), a name with a
// space, or AnimationApp followed only by digits. A folder that is already a record
// (its normalised path in `explicitlySavedPaths`) is never rejected by its name.
bool shouldExcludeAutoDiscoveredFolder(const QString& name, const QString& path,
                                       const QSet<QString>& explicitlySavedPaths);

// The existing folders the registry scans: the cloud scratch folder, the install's
// Projects folder and the application-support Projects folder, normalised, once each.
QStringList knownScanRoots();
// A project marker (project.yml, Package.swift, requirements.txt, index.html,
// CMakeLists.txt), an Arduino sketch or C# project, an Xcode project, a "Windows"
// folder, or a sketch one level down. A folder that cannot be listed is no project
// unless a marker file says so.
bool looksLikeProject(const QString& path);
// "windows_csharp", "apple_app", "arduino", "python_server", "html_site", "cpp_app",
// or "project" when nothing more specific fits.
QString inferType(const QString& path);
// The item's own modification date (a link is not followed); none when unreadable.
std::optional<QDateTime> modifiedDate(const QString& path);

// The names directly inside a folder, hidden ones included; empty when it cannot be
// listed (see folderEntriesIfListable to tell the two apart).
QStringList folderEntries(const QString& path);
std::optional<QStringList> folderEntriesIfListable(const QString& path);
// Some name of `entries` ends with `suffix` (case-sensitive).
bool anyEntryEndsWith(const QStringList& entries, QLatin1StringView suffix);

} // namespace ProjectDiscovery
