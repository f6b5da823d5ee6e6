#pragma once

#include "services/generation/ProjectToolHandlers.h"

// The project tools' readings of the request (request understanding) and cloud calls
// (the cloud project sync), as the application registers them.
namespace ScaffoldToolRulesWiring {

ScaffoldToolRules rules();

} // namespace ScaffoldToolRulesWiring
