#include "app/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/WorkPool.h"
#include "services/ai/AIEndpoints.h"
#include "services/devtools/DevtoolsToolHandlers.h"
#include "services/foundation/StudioLog.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/ToolsAreaHandlers.h"
#include "views/platform/WidgetDialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DUZIVE"));
    // An alert that finds no window (before the UI is up) still reaches the log.
    Dialogs::setHeadlessAlertLog([](const QString& line) { StudioLog::warn(line); });
    WidgetDialogs::install();
    // Each area hands its tool handlers to the dispatcher before any agent can call one.
    ToolExecutor::registerToolsAreaHandlers(ToolRegistry::shared());
    ToolExecutor::registerDevtoolsToolHandlers(ToolRegistry::shared(), [] { return AIClient::lanHostAddress(); });
    MainWindow window;
    window.show();
    const int status = QApplication::exec();
    // Stops what still runs on the pool (commands past their caller) and waits for it.
    WorkPool::shutdown();
    return status;
}
