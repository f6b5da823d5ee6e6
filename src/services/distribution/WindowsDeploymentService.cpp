#include "services/distribution/WindowsDeploymentService.h"

#include "platform/ServiceRegistry.h"
#include "services/distribution/UnavailableWindowsDeployment.h"

WindowsDeploymentService& WindowsDeploymentService::shared()
{
    // A registered service stays registered while it is used: only tests replace it.
    if (const std::shared_ptr<WindowsDeploymentService> registered = ServiceRegistry::get<WindowsDeploymentService>())
        return *registered;
    static UnavailableWindowsDeployment service;
    return service;
}
