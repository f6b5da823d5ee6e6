#include "services/devtools/SshCredentialSource.h"

#include "services/foundation/ServiceRegistry.h"

std::shared_ptr<SshCredentialSource> SshCredentialSource::registered()
{
    return ServiceRegistry::get<SshCredentialSource>();
}
