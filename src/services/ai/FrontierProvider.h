#pragma once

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

// Every provider, in the order the settings list them.
QList<FrontierProvider> all();
QString displayName(FrontierProvider provider);
bool isFree(FrontierProvider provider);
// The provider's fixed public API base; empty for custom (its URL is a setting).
QString apiBase(FrontierProvider provider);
QString defaultModel(FrontierProvider provider);
QString fastModel(FrontierProvider provider);
QString advisorModel(FrontierProvider provider);

} // namespace FrontierProviders
