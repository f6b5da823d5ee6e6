#include "app/MainWindow.h"
#include "app/ServiceWiring.h"
#include "platform/Dialogs.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/foundation/StudioLog.h"
#include "views/platform/WidgetDialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DUZIVE"));
    // An alert that finds no window (before the UI is up) still reaches the log.
    Dialogs::setHeadlessAlertLog([](const QString& line) { StudioLog::warn(line); });
    WidgetDialogs::install();
    ServiceWiring::install();
    MainWindow window;
    window.show();
    ServiceWiring::startResourceMonitors();
    const int status = QApplication::exec();
    ServiceWiring::stopResourceMonitors();
    // Stops what still runs on the pool (commands past their caller) and waits for it.
    WorkPool::shutdown();
    UserDefaults::standard().flush();
    return status;
}
