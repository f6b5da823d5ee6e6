#include "app/DuziveAppDelegate.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "services/foundation/DuziveInstallLayout.h"

// Interim bodies until the delegate's own implementation lands: they keep what the
// application did at these points so far.
namespace DuziveAppDelegate {

void willFinishLaunching()
{
    DuziveInstallLayout::bootstrap();
}

void didFinishLaunching() {}

bool shouldTerminate()
{
    return DuziveQuitCoordinator::shared().requestTerminate();
}

void willTerminate()
{
    DuziveProcessManager::shared().shutdownAll(QStringLiteral("applicationWillTerminate"));
}

void installTerminationSignals() {}

} // namespace DuziveAppDelegate
