#include "services/ai/AIEndpoints.h"

#include "models/ModelProfile.h"
#include "platform/UserDefaults.h"

#include <QUrl>

namespace AIClient {

namespace {

constexpr int kOllamaPort = 11434;

QString setting(const char* key, const QString& fallback)
{
    const QString value = UserDefaults::standard().stringOr(QLatin1String(key)).trimmed();
    return value.isEmpty() ? fallback : value;
}

int portSetting(const char* key)
{
    const qint64 port = UserDefaults::standard().integerOr(QLatin1String(key), kOllamaPort);
    return port > 0 && port < 65536 ? int(port) : kOllamaPort;
}

} // namespace

QString lanHostAddress()
{
    return setting(EndpointKeys::lanHost, QStringLiteral("192.168.1.50"));
}

QString lanOllamaBaseURL()
{
    return QStringLiteral("http://%1:%2").arg(lanHostAddress()).arg(portSetting(EndpointKeys::lanOllamaPort));
}

QString localOllamaBaseURL()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(portSetting(EndpointKeys::localOllamaPort));
}

bool isLanHost(const QString& url)
{
    return url.contains(lanHostAddress());
}

QString publicChatBase()
{
    return setting(EndpointKeys::publicChatBase, QStringLiteral("https://chat.duzive.app"));
}

QString publicChatHost()
{
    const QUrl url(trimSlashes(publicChatBase()));
    return url.host().isEmpty() ? trimSlashes(publicChatBase()) : url.host();
}

QString legacyGatewayBase()
{
    return setting(EndpointKeys::legacyGatewayBase, QStringLiteral("https://webui.duzive.app:8443/api/v1"));
}

QString lanCoderModelID()
{
    return ModelProfile::composerFast().modelID;
}

void installPresetEndpoints()
{
    ModelProfile::setPresetEndpointSource(
        [] { return PresetEndpoints{lanOllamaBaseURL(), publicChatBase(), publicChatHost()}; });
}

QString trimSlashes(const QString& baseURL)
{
    qsizetype start = 0;
    qsizetype end = baseURL.size();
    while (start < end && baseURL.at(start) == QLatin1Char('/'))
        ++start;
    while (end > start && baseURL.at(end - 1) == QLatin1Char('/'))
        --end;
    return baseURL.mid(start, end - start);
}

} // namespace AIClient
