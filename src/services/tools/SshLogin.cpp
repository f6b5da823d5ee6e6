#include "services/tools/SshLogin.h"

#include "services/foundation/ServiceRegistry.h"

std::shared_ptr<SshLogin> SshLogin::registered()
{
    return ServiceRegistry::get<SshLogin>();
}
