#pragma once

#include <QString>
#include <optional>

// What the installer does on disk: find the application it carries, place it with the
// Projects and Data folders in the chosen folder, record the install layout DUZIVE reads
// at start and add its launchers (the applications menu and the Desktop). Qt Core only; `install` blocks
// (copies, the layout file), so the wizard runs it on the work pool.
namespace InstallProcedure {

// The application's name, without ".app", in the payload and in the install folder.
inline constexpr char kAppName[] = "DUZIVE";

// "~/DUZIVE" with "~" expanded: the folder the wizard proposes.
QString defaultInstallRoot();

// The folder a chosen parent folder installs into: the parent with "DUZIVE" appended,
// also when the parent is itself named DUZIVE.
QString installRootIn(const QString& chosenFolder);

// The typed folder with white space and line breaks trimmed and a leading "~" expanded.
QString expandedRoot(const QString& typed);

// The application to copy: "Payload/DUZIVE.app" inside the installer's own bundle, else
// "DUZIVE.app" beside that bundle; none when neither exists.
std::optional<QString> payloadAppPath(const QString& installerBundle);

// The version an application bundle carries in its "version" file (first line,
// trimmed); "0" when the file is missing or empty.
QString bundleVersion(const QString& appPath);

// The install found at start: the loaded layout's root when something exists at its
// application path; none for no layout or an application that is gone.
std::optional<QString> existingInstallRoot();

struct Outcome {
    bool succeeded = false;
    QString status; // the wizard's status line
};

// The launcher (a freedesktop desktop entry) that starts the program installed at
// `appPath`, with the icon beside it.
QString desktopEntry(const QString& appPath);
// The launchers' file names: in the applications folder, and on the Desktop.
inline constexpr char kMenuEntryName[] = "duzive.desktop";
inline constexpr char kDesktopEntryName[] = "DUZIVE.desktop";

// The install into `typedRoot` from `payload`, in the order the wizard promises: the root,
// the application replaced by a fresh copy, Projects, Data and Projects/Code-PDFs, the
// layout saved, then the launchers: the icon into the application, an entry in the
// applications menu ($XDG_DATA_HOME/applications) and one on the Desktop
// (`desktopFolder`, made when missing). A launcher file of the user's own is left as it
// is, and a failure there is ignored. The first failure ends it with "Install failed: " and why; nothing
// done before it is undone. Without a payload nothing is created.
Outcome install(const QString& typedRoot, const std::optional<QString>& payload, const QString& desktopFolder);

// The installer's own folder structure after a layout is saved: only the root and the
// Projects folder (the install makes Data and Code-PDFs itself).
void ensureInstallerDirectoryStructure();

} // namespace InstallProcedure
