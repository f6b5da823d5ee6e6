#include "services/jobs/JobIntentReader.h"

#include "platform/ServiceRegistry.h"

std::shared_ptr<JobIntentReader> JobIntentReader::registered()
{
    return ServiceRegistry::get<JobIntentReader>();
}
