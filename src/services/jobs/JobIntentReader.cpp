#include "services/jobs/JobIntentReader.h"

#include "services/foundation/ServiceRegistry.h"

std::shared_ptr<JobIntentReader> JobIntentReader::registered()
{
    return ServiceRegistry::get<JobIntentReader>();
}
