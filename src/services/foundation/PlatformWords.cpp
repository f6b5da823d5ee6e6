#include "services/foundation/PlatformWords.h"

namespace PlatformWords {

QString thisMachine() { return QStringLiteral("this computer"); }

QString onThisMachine() { return QStringLiteral("on ") + thisMachine(); }

QString usersMachine() { return QStringLiteral("the user's Linux computer"); }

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

QString packageInstall() { return QStringLiteral("sudo ") + packageManager() + QStringLiteral(" install"); }

QString localTextRecognition() { return QStringLiteral("tesseract OCR"); }

QString installStep(const QString& setupButtonTitle, const QString& installedProgram)
{
    return QStringLiteral("Click **") + setupButtonTitle
           + QStringLiteral("** to choose where the app and all projects live: DUZIVE copies itself there and starts "
                            "the copy. Later, start **")
           + installedProgram + QStringLiteral("** in that folder.");
}

} // namespace PlatformWords
