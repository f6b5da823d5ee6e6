#pragma once

// Points every preset model route (the local-network and local Ollama ports, the public
// chat and the legacy gateway) at a closed loopback port, so that only the test's own
// model servers can answer. Call after TestHome is in place.
void closeModelRoutes();
