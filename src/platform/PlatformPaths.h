#pragma once

#include <QString>

// Where DUZIVE keeps its files on Linux (XDG base directories). Asking for a folder
// creates nothing: a caller that writes creates the folder it writes into, so that
// reading a setting or listing a folder leaves no trace on disk. Environment variables
// are read on each call so that test fixtures can move HOME and the XDG folders.
namespace PlatformPaths {

QString home();
// $XDG_DATA_HOME/DUZIVE (default ~/.local/share/DUZIVE): the application-support folder.
QString applicationSupport();
// $XDG_CONFIG_HOME/DUZIVE (default ~/.config/DUZIVE).
QString config();
// $XDG_STATE_HOME/DUZIVE (default ~/.local/state/DUZIVE).
QString state();
// $XDG_STATE_HOME/DUZIVE/Logs: the logs folder.
QString logs();
// $XDG_CACHE_HOME/DUZIVE (default ~/.cache/DUZIVE).
QString cache();
// $XDG_RUNTIME_DIR/DUZIVE: files DUZIVE's helpers read while it runs (the tunnel's
// configuration, the phone's frames). Empty when the session has no runtime folder.
QString runtime();
// The user's Documents folder (XDG documents dir, default ~/Documents).
QString documents();
// A leading "~" or "~/" becomes the home folder.
QString expandTilde(const QString& path);

} // namespace PlatformPaths

namespace Executables {

// The first executable named `name` on PATH, then in /opt/homebrew/bin and
// /usr/local/bin; empty when none.
QString find(const QString& name);
// The same over the folders of `searchPath` (a child's PATH) instead of ours.
QString find(const QString& name, const QString& searchPath);

} // namespace Executables
