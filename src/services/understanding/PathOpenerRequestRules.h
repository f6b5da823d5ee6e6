#pragma once

// Hands request understanding's keyword tests and project lookups to the path resolver
// of the developer tools, which sits below this area. Called once at start-up.
namespace PathOpenerRequestRules {

void install();

} // namespace PathOpenerRequestRules
