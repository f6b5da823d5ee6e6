/*
 * Answers questions about a provider from one constant table. info() finds the provider's row and
 * the small accessors return one column of it, while apiBase() joins the host setting, read anew
 * on each call, with the row's path. toRaw() and frontierProviderFromRaw() use the same name
 * column, so a name written by one is understood by the other.
 */
#include "services/ai/FrontierProvider.h"

#include "platform/Text.h"
#include "platform/UrlText.h"

namespace {

struct ProviderInfo {
    FrontierProvider provider;
    const char* raw;
    const char* displayName;
    bool isFree;
    const Setting<QString>* host; // none for custom, whose whole URL is a setting
    const char* apiPath;
    const char* defaultModel;
    const char* fastModel;
    const char* advisorModel;
};

// The row order is the order all() returns, and the first row is the fallback of info(). A new
// enum case needs its own row, or its lookups answer with Gemini's data. The last three texts of a
// row are the default, fast and advisor models, in that order.
const ProviderInfo kProviders[] = {
    {FrontierProvider::gemini, "gemini", "Google Gemini (FREE tier)", true, &FrontierProviders::HostSettings::gemini,
     "/v1beta/openai", "gemini-2.0-flash", "gemini-2.0-flash", "gemini-2.5-pro"},
    {FrontierProvider::groq, "groq", "Groq (FREE, fast)", true, &FrontierProviders::HostSettings::groq, "/openai/v1",
     "llama-3.3-70b-versatile", "llama-3.1-8b-instant", "llama-3.3-70b-versatile"},
    {FrontierProvider::anthropic, "anthropic", "Anthropic (Claude — paid)", false,
     &FrontierProviders::HostSettings::anthropic, "", "claude-3-5-sonnet-latest", "claude-3-5-haiku-latest",
     "claude-3-5-sonnet-latest"},
    {FrontierProvider::openai, "openai", "OpenAI (GPT — paid)", false, &FrontierProviders::HostSettings::openai, "",
     "gpt-4o", "gpt-4o-mini", "gpt-4o"},
    {FrontierProvider::openrouter, "openrouter", "OpenRouter (Claude/GPT/…)", false,
     &FrontierProviders::HostSettings::openrouter, "/api", "anthropic/claude-3.5-sonnet", "anthropic/claude-3.5-haiku",
     "anthropic/claude-3.5-sonnet"},
    {FrontierProvider::custom, "custom", "Custom OpenAI-compatible", false, nullptr, "", "model-name", "model-name",
     "model-name"},
};

const ProviderInfo& info(FrontierProvider provider)
{
    for (const ProviderInfo& entry : kProviders) {
        if (entry.provider == provider)
            return entry;
    }
    // Reached for a value without a row; the reference must refer to something, so the first row
    // stands in.
    return kProviders[0];
}

} // namespace

QString toRaw(FrontierProvider provider)
{
    return QLatin1String(info(provider).raw);
}

std::optional<FrontierProvider> frontierProviderFromRaw(const QString& raw)
{
    for (const ProviderInfo& entry : kProviders) {
        if (raw == QLatin1String(entry.raw))
            return entry.provider;
    }
    return std::nullopt;
}

namespace FrontierProviders {

QList<FrontierProvider> all()
{
    QList<FrontierProvider> providers;
    for (const ProviderInfo& entry : kProviders)
        providers.append(entry.provider);
    return providers;
}

QString displayName(FrontierProvider provider)
{
    // Some names hold a dash or an ellipsis outside Latin-1, so they are decoded as UTF-8, unlike
    // the plain ASCII raw names.
    return QString::fromUtf8(info(provider).displayName);
}

bool isFree(FrontierProvider provider)
{
    return info(provider).isFree;
}

const Setting<QString>* hostSetting(FrontierProvider provider)
{
    return info(provider).host;
}

QString apiBase(FrontierProvider provider)
{
    const ProviderInfo& entry = info(provider);
    // Custom has no host setting, so this check must come before the pointer is used.
    if (!entry.host)
        return QString();
    // White space goes first, since a trailing space would hide the slash before it. Each
    // non-empty apiPath brings its own leading slash, so the host must not end in one.
    QString host = UrlText::trimSlashes(Text::trimmed(entry.host->value()));
    if (host.isEmpty())
        host = entry.host->defaultValue();
    return host + QLatin1String(entry.apiPath);
}

QString defaultModel(FrontierProvider provider)
{
    return QString::fromUtf8(info(provider).defaultModel);
}

QString fastModel(FrontierProvider provider)
{
    return QString::fromUtf8(info(provider).fastModel);
}

QString advisorModel(FrontierProvider provider)
{
    return QString::fromUtf8(info(provider).advisorModel);
}

} // namespace FrontierProviders
