#pragma once

#include <QString>

// How texts name the machine DUZIVE and its tools run on, and the host commands and
// install step that exist on it. The one place for these words, so that what the user
// reads and what a model is told about the host stay true on this platform (a Linux
// computer): a model told it runs on a Mac answers with commands that fail here.
// Texts about Apple targets (building a Mac or iOS app, Xcode, signing) do not use it.
// Pure; safe from any thread.
namespace PlatformWords {

// For the user: "this computer", and "on this computer" after a verb.
QString thisMachine();
QString onThisMachine();
// For a model, which needs to be told whose machine it acts on: "the user's Linux computer".
QString usersMachine();
// What a model is told about the host in one line: what the tools run on, and the
// commands that open files, use the clipboard and install packages here.
QString hostRule();
// Where a text points at the terminal program: "a terminal".
QString terminal();
// The command that opens a file, folder or URL with its default application.
QString openCommand();
// The commands that put text on the clipboard (X11 and Wayland sessions).
QString clipboardCommands();
// The system package manager, and its install command (the package name follows it).
QString packageManager();
QString packageInstall();
// The text recognition that runs here when no remote vision key is set.
QString localTextRecognition();
// A text written for a Mac, in this host's words: "Reveal in Finder" becomes "Show in
// Files", the ⌘ key Ctrl, a Homebrew install the system package manager's, "your Mac"
// and "this Mac" "this computer". Anything else, texts about Apple targets included,
// is kept. Linear in the text's length.
QString forHost(const QString& text);
// The modifier key of shortcuts: "Ctrl".
QString commandKey();
// The file manager's command for showing an item: "Show in Files".
QString revealInFileManager();
// Where programs are started from, for a text that says how to start one: "the
// applications menu".
QString applicationsMenu();
// The install-required view's step (Markdown): the application installs itself through
// the view's own button, titled `setupButtonTitle`, and is started later as
// `installedProgram` (its path inside the chosen folder).
QString installStep(const QString& setupButtonTitle, const QString& installedProgram);

} // namespace PlatformWords
