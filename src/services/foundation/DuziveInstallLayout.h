#pragma once

#include "platform/Setting.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The one place that knows where the install folder is: the install layout record
// ("install-layout.json" in the application-support folder, mirrored in the user
// defaults under "duzive.installLayoutJSON"), its process-wide cache, detection at
// launch, the folder structure, the legacy Documents migration and every derived path.
//
// Qt Core only: the installer program builds the same reader and writer.
namespace DuziveInstallLayout {

struct Layout {
    QString installRoot;
    QString appBundlePath;
    QString projectsPath;
    QString dataPath;
    QString installedVersion;
    double installedAt = 0; // seconds since 1970, fractional part kept

    bool operator==(const Layout&) const = default;

    // Compact JSON with exactly the six members.
    QByteArray toJson() const;
    // All six members required with their types; further members ignored.
    static std::optional<Layout> fromJson(const QByteArray& bytes);
};

inline constexpr const char* kDefaultsKey = "duzive.installLayoutJSON";
inline constexpr const char* kFileName = "install-layout.json";
inline constexpr const char* kMigrationApprovedKey = "duzive.legacyDocumentsMigrationApproved";
// The record's JSON, byte for byte as in the file.
inline const Setting<QByteArray> storedLayoutJSON{kDefaultsKey, {}};
inline const Setting<bool> legacyMigrationApproved{kMigrationApprovedKey, false};

// --- reading and writing -------------------------------------------------------
void loadIfNeeded();
// The cached record (after loadIfNeeded()), or none.
std::optional<Layout> cached();
// Writes the record to the defaults and the file, replaces the cache and creates the
// folder structure. False when the record cannot be encoded (nothing changes) or when
// the defaults or the file could not be written (the cache holds the record anyway).
bool save(const Layout& layout);
void ensureDirectoryStructure();
// The folder structure a save ends with: ensureDirectoryStructure() unless a program
// (the installer) puts its own in place; null restores DUZIVE's.
void setSaveDirectoryStructure(void (*structure)());
// The launch step: true when the layout is usable afterwards.
bool bootstrap();
void detectFromRunningBundleIfNeeded();
void detectFromApplicationsInstallIfNeeded();
void migrateFromLegacyDocumentsIfEmpty();

// A record is loaded and something exists at its bundle path and its projects path.
bool isUsable();

// Bumped on every save (and by resetForTesting()).
quint64 generation();
// Changes whenever the derived folders can change: a saved layout, or another home or
// data folder (which the defaults without a layout are built on). Caches built on the
// layout's paths compare it to know when to rebuild.
QString pathsKey();

// Tests only: forget the cached record so the next read goes to disk again.
void resetForTesting();

// --- derived paths -------------------------------------------------------------
QString rootPath();
QString appPath();
QString projectsRoot();
QString dataRoot();
QString codePDFsRoot();
QString cloudTempRoot();
// The DUZIVE folder in the application-support folder, created on every call.
QString appSupportDirectory();
// Its "Projects" folder, created with intermediate folders on every call.
QString appSupportProjectsDirectory();

// Leading "~" expanded, then standardised ("." and ".." resolved, repeated and
// trailing separators dropped); the empty text stays empty. No link is resolved.
QString plainPath(const QString& path);

QString legacyDocumentsStudio();
QString sourceRoot();
bool isValidStudioSource(const QString& path);
QString resolveStudioSourcePath(const std::optional<QString>& preferred);

} // namespace DuziveInstallLayout
