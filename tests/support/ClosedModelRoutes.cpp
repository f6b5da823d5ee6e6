/*
 * Writes loopback addresses with port 9 into the shared user defaults, then has the AI client
 * install its preset endpoints.
 */
#include "support/ClosedModelRoutes.h"

#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"

void closeModelRoutes()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString(QLatin1String(AIClient::EndpointKeys::lanHost), "127.0.0.1");
    defaults.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), 9);
    defaults.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), 9);
    defaults.setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), "http://127.0.0.1:9");
    defaults.setString(QLatin1String(AIClient::EndpointKeys::legacyGatewayBase), "http://127.0.0.1:9/api/v1");
    // Comes last so that the new values are already stored when the presets are installed.
    AIClient::installPresetEndpoints();
}
