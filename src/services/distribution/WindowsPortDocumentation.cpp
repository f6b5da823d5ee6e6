/*
 * Looks the hooks up in the ServiceRegistry afresh on each call.
 */
#include "services/distribution/WindowsPortDocumentation.h"

#include "platform/ServiceRegistry.h"

std::shared_ptr<WindowsPortDocumentation> WindowsPortDocumentation::registered()
{
    return ServiceRegistry::get<WindowsPortDocumentation>();
}
