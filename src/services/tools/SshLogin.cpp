/*
 * Fetches the login from the ServiceRegistry anew on each call.
 */
#include "services/tools/SshLogin.h"

#include "platform/ServiceRegistry.h"

std::shared_ptr<SshLogin> SshLogin::registered()
{
    return ServiceRegistry::get<SshLogin>();
}
