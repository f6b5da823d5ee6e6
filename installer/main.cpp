/*
 * Starts the installer: it creates the Qt application, sets up the shared services, opens the
 * wizard and runs the event loop. The services come before the window, because showing it already
 * looks up the saved layout.
 */
#include "InstallProcedure.h"
#include "InstallerWizardView.h"

#include "platform/PathText.h"
#include "platform/ProcessRunner.h"
#include "platform/UserDefaults.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "views/dialogs/WidgetDialogs.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DuziveInstaller"));
    // The installer's own defaults never mix with DUZIVE's: only the layout file is shared.
    UserDefaults::setStandardFilePath(PathText::join(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStringLiteral("DuziveInstaller/defaults.json")));
    // Registered before an install can save a layout, so that the installer's own folder step is
    // the one in place by then.
    DuziveInstallLayout::setSaveDirectoryStructure(&InstallProcedure::ensureInstallerDirectoryStructure);
    WidgetDialogs::install();

    InstallerWizardView::Exit exit;
    // The installed program itself: opening its folder would only show the folder.
    exit.launch = [](const QString& appBundlePath) {
        ProcessRunner::Options options;
        options.executable = PathText::join(appBundlePath, QStringLiteral("duzive"));
        // A process id above 0 counts as started.
        return ProcessRunner::startDetached(options).pid > 0;
    };
    exit.quit = [] { QApplication::quit(); };
    // The window is declared after `app`, so it is destroyed first, as Qt requires of widgets.
    InstallerWizardView window(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), exit);
    window.setWindowTitle(QStringLiteral("DUZIVE Installer"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
