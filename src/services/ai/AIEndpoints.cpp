/*
 * Turns the endpoint settings into the addresses and host names the model client uses. The getters
 * build on textSetting() and portSetting(), which replace unusable values with the default, and
 * they ask the setting on each call. The preset source calls the same getters, so presets and
 * client agree on the addresses.
 */
#include "services/ai/AIEndpoints.h"

#include "models/ModelProfile.h"
#include "platform/ServiceRegistry.h"
#include "platform/UrlText.h"
#include "platform/Text.h"

#include <QUrl>

namespace AIClient {

namespace {

QString textSetting(const Setting<QString>& setting)
{
    const QString value = Text::trimmed(setting.value());
    return value.isEmpty() ? setting.defaultValue() : value;
}

int portSetting(const Setting<qint64>& setting)
{
    const qint64 port = setting.value();
    // The range is checked before narrowing to int, so 4294967376 gives the default instead of
    // wrapping round to port 80.
    return port > 0 && port < 65536 ? int(port) : int(setting.defaultValue());
}

} // namespace

QString lanHostAddress()
{
    return textSetting(EndpointSettings::lanHost);
}

QString lanOllamaBaseURL()
{
    return QStringLiteral("http://%1:%2").arg(lanHostAddress()).arg(portSetting(EndpointSettings::lanOllamaPort));
}

QString localOllamaBaseURL()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(portSetting(EndpointSettings::localOllamaPort));
}

bool isLanHost(const QString& url)
{
    return url.contains(lanHostAddress());
}

QString publicChatBase()
{
    return textSetting(EndpointSettings::publicChatBase);
}

QString publicChatHost()
{
    const QString base = UrlText::trimSlashes(publicChatBase());
    const QUrl url(base);
    // QUrl finds no host in text without a scheme, such as "chat.duzive.app"; the trimmed text
    // then stands for the host itself.
    return url.host().isEmpty() ? base : url.host();
}

QString legacyGatewayBase()
{
    return textSetting(EndpointSettings::legacyGatewayBase);
}

QString legacyGatewayHostPort()
{
    const QUrl url(legacyGatewayBase());
    return url.host() + QLatin1Char(':') + QString::number(url.port(8443));
}

QString lanCoderModelID()
{
    return ModelProfile::composerFast().modelID;
}

namespace {

class SettingsPresetEndpoints final : public PresetEndpointSource {
public:
    PresetEndpoints read() const override { return {lanOllamaBaseURL(), publicChatBase(), publicChatHost()}; }
};

} // namespace

void installPresetEndpoints()
{
    ServiceRegistry::set<PresetEndpointSource>(std::make_shared<SettingsPresetEndpoints>());
}

} // namespace AIClient
