/*
 * Looks the shell up in the service registry at each call.
 */
#include "services/foundation/ApplicationShell.h"

#include "platform/ServiceRegistry.h"

std::shared_ptr<ApplicationShell> ApplicationShell::registered()
{
    return ServiceRegistry::get<ApplicationShell>();
}
