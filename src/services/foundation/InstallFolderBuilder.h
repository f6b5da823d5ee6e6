#pragma once

#include "services/foundation/DuziveInstallLayout.h"

#include <QString>
#include <optional>
#include <tl/expected.hpp>

// Builds an install folder: a copy of the application, the Projects and Data folders
// and the layout record. Shared by the install-location chooser and the inline setup of
// the install-required view. Qt Core only, blocking (copies, the layout file): callers
// on the main thread hand it to the work pool where they can.
namespace InstallFolderBuilder {

inline constexpr const char* kInstallFolderName = "DUZIVE";
inline constexpr const char* kAppBundleName = "DUZIVE.app";

// What is copied as the application. On Linux the application is its executable and the
// libraries of its own that it loads on first use beside it (the rest are linked in and
// its resources compiled in), and what it takes
// from the system (Qt, libcurl, ...) stays where the system keeps it. An installed
// bundle (a folder named "DUZIVE.app" holding the executable) is copied whole, with
// whatever an install put beside the executable and its links as links; anywhere else
// (a build folder, a folder of programs) only the executable and the libraries it loads
// on first use (ProgramModules) are, into a new "DUZIVE.app" folder, so that a build
// tree is never copied.
struct Source {
    QString bundlePath;     // the folder that holds the executable
    QString executablePath; // the executable itself
    QString version;        // "0" when the application has none

    // The running bundle (RunningBundle, which tests can point elsewhere) and the
    // executable of that name inside it.
    static Source running();
};

struct Result {
    std::optional<DuziveInstallLayout::Layout> layout; // set once the folders are in place
    bool saved = false;                                 // DuziveInstallLayout::save() reported success
    QString error;                                      // why it failed, in words
};

// At `root`: the folder itself, "DUZIVE.app" (copied when nothing is there yet; an
// existing one is kept, not updated), "Projects" and "Data"; then the layout is saved
// (`installedAt` in seconds since 1970). On failure nothing is saved and the folders
// already made stay, but a partial copy of the application is removed, so that a
// second try copies again instead of keeping a broken bundle.
Result build(const QString& root, const Source& source, double installedAt);

// Where the executable of `source` ends up, relative to the folder the install is
// made in: "DUZIVE/DUZIVE.app/" and the executable's own name, which both kinds of
// copy keep.
QString installedExecutable(const Source& source);

// The copy alone: `destination` must not exist. Done, or why not.
tl::expected<void, QString> copyApplication(const Source& source, const QString& destination);

} // namespace InstallFolderBuilder
