/*
 * Converts model server protocols to their stored text and back through one table, whose entries
 * must keep the order of the enum's cases.
 */
#include "models/AIProviderKind.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 3> kAIProviderKindNames{"ollama", "openAICompatible", "anthropic"};

} // namespace

QString toRaw(AIProviderKind kind)
{
    return RawNames::nameOf(kAIProviderKindNames, kind);
}

std::optional<AIProviderKind> aiProviderKindFromRaw(const QString& raw)
{
    return RawNames::find<AIProviderKind>(kAIProviderKindNames, raw);
}
