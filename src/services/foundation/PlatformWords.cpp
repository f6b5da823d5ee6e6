/*
 * Supplies the fixed phrases for the host machine and its commands, and rewrites Mac wording into
 * them. The longer texts are put together from the small functions, so a changed phrase reaches
 * hostRule() and forHost() as well. Nothing here changes state after the phrase table of forHost()
 * is built on its first call.
 */
#include "services/foundation/PlatformWords.h"

#include <array>
#include <utility>

namespace PlatformWords {

QString thisMachine() { return QStringLiteral("this computer"); }

QString onThisMachine() { return QStringLiteral("on ") + thisMachine(); }

QString usersMachine() { return QStringLiteral("the user's Linux computer"); }

// The command names come from the functions below, so this line and the single phrases cannot
// disagree. Upper-casing turns the machine's name into "THE USER'S LINUX COMPUTER" to match the
// words before it.
QString hostRule()
{
    // Named next to the macOS commands a model reaches for by habit, which fail here.
    return QStringLiteral("ALL TOOLS RUN ON ") + usersMachine().toUpper() + QStringLiteral(" (Debian): open files with ")
           + openCommand() + QStringLiteral(", clipboard with ") + clipboardCommands()
           + QStringLiteral(", packages with ") + packageInstall()
           + QStringLiteral(" — no macOS-only commands such as open, pbcopy or brew.");
}

QString terminal() { return QStringLiteral("a terminal"); }

QString openCommand() { return QStringLiteral("xdg-open"); }

QString clipboardCommands() { return QStringLiteral("xclip -selection clipboard (X11) or wl-copy (Wayland)"); }

QString packageManager() { return QStringLiteral("apt"); }

// Ends without a space, so a caller adds one before the package name: " nsis" gives "sudo apt
// install nsis".
QString packageInstall() { return QStringLiteral("sudo ") + packageManager() + QStringLiteral(" install"); }

QString localTextRecognition() { return QStringLiteral("tesseract OCR"); }

QString commandKey() { return QStringLiteral("Ctrl"); }

QString revealInFileManager() { return QStringLiteral("Show in Files"); }

QString applicationsMenu() { return QStringLiteral("the applications menu"); }

// Applies the table from top to bottom, and the order decides the result. If "⌘" came before "⌘↩",
// the latter would end as "Ctrl+↩" instead of "Ctrl+Enter"; if "brew install " came before its
// "--cask " form, "--cask" would be left in the apt command. A new pair goes above any shorter
// phrase it contains, and the array's count grows with it.
QString forHost(const QString& text)
{
    // Longer phrases first, so that a phrase is replaced whole before its parts are.
    // Debian names some packages differently from Homebrew.
    static const std::array<std::pair<QString, QString>, 14> phrases{{
        {QStringLiteral("Reveal in Finder"), revealInFileManager()},
        {QStringLiteral("in Finder"), QStringLiteral("in Files")},
        {QStringLiteral("⌘ + "), commandKey() + QStringLiteral(" + ")},
        {QStringLiteral("⌘↩"), commandKey() + QStringLiteral("+Enter")},
        {QStringLiteral("⌘"), commandKey() + QLatin1Char('+')},
        {QStringLiteral("brew install makensis"), packageInstall() + QStringLiteral(" nsis")},
        {QStringLiteral("brew install --cask godot"), packageInstall() + QStringLiteral(" godot3")},
        {QStringLiteral("brew install --cask dotnet-sdk"),
         packageInstall() + QStringLiteral(" dotnet-sdk-8.0 (from Microsoft's package repository)")},
        {QStringLiteral("install with brew install frp"),
         QStringLiteral("put frpc on PATH (Debian 12 does not package frp)")},
        {QStringLiteral("brew install --cask "), packageInstall() + QLatin1Char(' ')},
        {QStringLiteral("brew install "), packageInstall() + QLatin1Char(' ')},
        {QStringLiteral("your Mac"), thisMachine()},
        {QStringLiteral("this Mac"), thisMachine()},
        {QStringLiteral("In Terminal run:"), QStringLiteral("In a terminal run:")},
    }};
    // Each pair searches the output of the pairs before it, so a replacement must not contain a
    // phrase that a later pair would change again. "Press ⌘K on your Mac" first becomes "Press
    // Ctrl+K on your Mac", then "Press Ctrl+K on this computer".
    QString result = text;
    for (const auto& [mac, host] : phrases)
        result.replace(mac, host);
    return result;
}

QString installStep(const QString& setupButtonTitle, const QString& installedProgram)
{
    return QStringLiteral("Click **") + setupButtonTitle
           + QStringLiteral("** to choose where the app and all projects live: DUZIVE copies itself there and starts "
                            "the copy. Later, start **")
           + installedProgram + QStringLiteral("** in that folder.");
}

} // namespace PlatformWords
