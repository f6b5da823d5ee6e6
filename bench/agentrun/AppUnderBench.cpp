#include "AppUnderBench.h"

#include "app/DuziveAppDelegate.h"
#include "app/MainWindow.h"
#include "app/ServiceLifecycle.h"
#include "app/VirovedAruzazApp.h"
#include "services/account/AppBuildInfo.h"
#include "theme/ApplicationStyle.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

AppUnderBench::AppUnderBench()
{
    // What main() does before its event loop, in the same order.
    ApplicationStyle::install();
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName(QStringLiteral("DUZIVE"));
    QCoreApplication::setApplicationVersion(AppBuildInfo::marketingVersion());
    ServiceLifecycle::start(ServiceLifecycle::Stage::common, {});
    ServiceLifecycle::start(ServiceLifecycle::Stage::beforeWindows, {});
    m_app = std::make_unique<VirovedAruzazApp>([] { return DuziveAppDelegate::shouldTerminate(); });
    m_app->followApplicationState(*qApp);
    m_window = &m_app->showMainWindow();
    DuziveAppDelegate::didFinishLaunching();
}

// A benchmark child ends with _Exit once it printed its figures: the orderly shutdown
// is not what it measures, so the application is never torn down.
AppUnderBench::~AppUnderBench()
{
    (void)m_app.release();
}
