#pragma once

#include <QString>
#include <optional>

// The wire protocol a model server speaks.
enum class AIProviderKind {
    ollama,
    openAICompatible,
    anthropic,
};

QString toRaw(AIProviderKind kind); // "ollama", "openAICompatible", "anthropic"
// Exact, case-sensitive match of the raw text.
std::optional<AIProviderKind> aiProviderKindFromRaw(const QString& raw);
