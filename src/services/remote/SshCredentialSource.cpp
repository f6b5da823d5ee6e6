#include "services/remote/SshCredentialSource.h"

#include "platform/ServiceRegistry.h"

std::shared_ptr<SshCredentialSource> SshCredentialSource::registered()
{
    return ServiceRegistry::get<SshCredentialSource>();
}
