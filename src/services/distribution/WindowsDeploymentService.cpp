#include "services/distribution/WindowsDeploymentService.h"

#include "services/distribution/UnavailableWindowsDeployment.h"

WindowsDeploymentService& WindowsDeploymentService::shared()
{
    static UnavailableWindowsDeployment service;
    return service;
}
