#include "services/foundation/ApplicationShell.h"

#include "services/foundation/ServiceRegistry.h"

std::shared_ptr<ApplicationShell> ApplicationShell::registered()
{
    return ServiceRegistry::get<ApplicationShell>();
}
