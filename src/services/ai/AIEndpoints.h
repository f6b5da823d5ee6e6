#pragma once

#include "platform/Setting.h"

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

// Each read trimmed; blank text, or a port outside 1-65535, gives the default.
namespace EndpointSettings {
inline constexpr int kOllamaPort = 11434;
inline const Setting<QString> lanHost{EndpointKeys::lanHost, QStringLiteral("192.168.1.50")};
inline const Setting<qint64> lanOllamaPort{EndpointKeys::lanOllamaPort, kOllamaPort};
inline const Setting<qint64> localOllamaPort{EndpointKeys::localOllamaPort, kOllamaPort};
inline const Setting<QString> publicChatBase{EndpointKeys::publicChatBase, QStringLiteral("https://chat.duzive.app")};
inline const Setting<QString> legacyGatewayBase{EndpointKeys::legacyGatewayBase,
                                                QStringLiteral("https://webui.duzive.app:8443/api/v1")};
} // namespace EndpointSettings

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
// "host:port" of that gateway, as the route messages and the settings name it.
QString legacyGatewayHostPort();

// The model of the default preset: what the local-network host is expected to serve.
QString lanCoderModelID();

// Points the built-in model presets at the endpoints above, read on every use so that
// they follow the settings (registered as the PresetEndpointSource). Called once at
// start-up.
void installPresetEndpoints();

} // namespace AIClient
