#pragma once

#include <QString>

// The servers the model client knows by role. Their addresses and ports are settings
// (with the shipped values as defaults) so that a deployment, or a test, can move them.
namespace AIClient {

namespace EndpointKeys {
inline constexpr char lanHost[] = "duzive.ai.lanHost";
inline constexpr char lanOllamaPort[] = "duzive.ai.lanOllamaPort";
inline constexpr char localOllamaPort[] = "duzive.ai.localOllamaPort";
inline constexpr char publicChatBase[] = "duzive.ai.publicChatBase";
inline constexpr char legacyGatewayBase[] = "duzive.ai.legacyGatewayBase";
} // namespace EndpointKeys

// The address of the inference machine on the local network.
QString lanHostAddress();
// "http://" + that address + ":" + its Ollama port.
QString lanOllamaBaseURL();
// This machine's own Ollama server on the loopback address.
QString localOllamaBaseURL();
// A URL counts as the local-network host when it contains the host's address.
bool isLanHost(const QString& url);

// The vendor chat gateway ("https://" + its host name) and that host name alone.
QString publicChatBase();
QString publicChatHost();
// The vendor's legacy OpenAI-compatible gateway, port 8443, path "/api/v1".
QString legacyGatewayBase();

// The model of the default preset: what the local-network host is expected to serve.
QString lanCoderModelID();

// The base URL with every "/" removed from both ends.
QString trimSlashes(const QString& baseURL);

// Points the built-in model presets at the endpoints above, read on every use so that
// they follow the settings. Called once at start-up.
void installPresetEndpoints();

} // namespace AIClient
