#pragma once

#include "platform/Setting.h"

#include <QList>
#include <QString>
#include <optional>

// The remote ("frontier") model services the user can configure.
enum class FrontierProvider {
    gemini,
    groq,
    anthropic,
    openai,
    openrouter,
    custom,
};

QString toRaw(FrontierProvider provider); // the case name
// Exact, case-sensitive match of the raw text.
std::optional<FrontierProvider> frontierProviderFromRaw(const QString& raw);

namespace FrontierProviders {

// Where each provider's API lives: scheme and host, without the path the API adds. The
// providers' public hosts by default; a deployment behind a proxy, or a test, moves them.
// Blank text gives the default.
namespace HostSettings {
inline const Setting<QString> gemini{"duzive.frontier.host.gemini", QStringLiteral("https://generativelanguage.googleapis.com")};
inline const Setting<QString> groq{"duzive.frontier.host.groq", QStringLiteral("https://api.groq.com")};
inline const Setting<QString> anthropic{"duzive.frontier.host.anthropic", QStringLiteral("https://api.anthropic.com")};
inline const Setting<QString> openai{"duzive.frontier.host.openai", QStringLiteral("https://api.openai.com")};
inline const Setting<QString> openrouter{"duzive.frontier.host.openrouter", QStringLiteral("https://openrouter.ai")};
} // namespace HostSettings

// Every provider, in the order the settings list them.
QList<FrontierProvider> all();
QString displayName(FrontierProvider provider);
bool isFree(FrontierProvider provider);
// The host setting of a provider; none for custom.
const Setting<QString>* hostSetting(FrontierProvider provider);
// The provider's API base: its host followed by the provider's API path ("/v1beta/openai"
// for Gemini, "/openai/v1" for Groq, "/api" for OpenRouter); empty for custom (its URL is
// a setting of its own).
QString apiBase(FrontierProvider provider);
QString defaultModel(FrontierProvider provider);
QString fastModel(FrontierProvider provider);
QString advisorModel(FrontierProvider provider);

} // namespace FrontierProviders
