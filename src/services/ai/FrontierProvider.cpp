#include "services/ai/FrontierProvider.h"

namespace {

struct ProviderInfo {
    FrontierProvider provider;
    const char* raw;
    const char* displayName;
    bool isFree;
    const char* apiBase;
    const char* defaultModel;
    const char* fastModel;
    const char* advisorModel;
};

const ProviderInfo kProviders[] = {
    {FrontierProvider::gemini, "gemini", "Google Gemini (FREE tier)", true,
     "https://generativelanguage.googleapis.com/v1beta/openai", "gemini-2.0-flash",
     "gemini-2.0-flash", "gemini-2.5-pro"},
    {FrontierProvider::groq, "groq", "Groq (FREE, fast)", true, "https://api.groq.com/openai/v1",
     "llama-3.3-70b-versatile", "llama-3.1-8b-instant", "llama-3.3-70b-versatile"},
    {FrontierProvider::anthropic, "anthropic", "Anthropic (Claude — paid)", false,
     "https://api.anthropic.com", "claude-3-5-sonnet-latest", "claude-3-5-haiku-latest",
     "claude-3-5-sonnet-latest"},
    {FrontierProvider::openai, "openai", "OpenAI (GPT — paid)", false, "https://api.openai.com",
     "gpt-4o", "gpt-4o-mini", "gpt-4o"},
    {FrontierProvider::openrouter, "openrouter", "OpenRouter (Claude/GPT/…)", false,
     "https://openrouter.ai/api", "anthropic/claude-3.5-sonnet", "anthropic/claude-3.5-haiku",
     "anthropic/claude-3.5-sonnet"},
    {FrontierProvider::custom, "custom", "Custom OpenAI-compatible", false, "", "model-name",
     "model-name", "model-name"},
};

const ProviderInfo& info(FrontierProvider provider)
{
    for (const ProviderInfo& entry : kProviders) {
        if (entry.provider == provider)
            return entry;
    }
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
    return QString::fromUtf8(info(provider).displayName);
}

bool isFree(FrontierProvider provider)
{
    return info(provider).isFree;
}

QString apiBase(FrontierProvider provider)
{
    return QString::fromUtf8(info(provider).apiBase);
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
