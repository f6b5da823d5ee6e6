#pragma once

#include "services/files/PathOpener.h"

// Request understanding's keyword tests and project lookups for the path resolver of the
// developer tools, which sits below request understanding; bound here, above both.
namespace PathOpenerRequestRules {

PathOpener::RequestRules rules();

} // namespace PathOpenerRequestRules
