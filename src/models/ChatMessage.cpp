#include "models/ChatMessage.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 10> kChatMessageNames = {
    "user",   "assistant",   "toolLog",     "streaming",  "canvas",
    "media",  "jobComplete", "jobProgress", "planChoice", "workTrace",
};

constexpr std::array<const char*, 4> kFailureKindNames = {"none", "quiet", "recoverable", "failed"};

} // namespace

QString toRaw(ChatFailureKind kind) { return RawNames::nameOf(kFailureKindNames, kind); }

std::optional<ChatFailureKind> chatFailureKindFromRaw(const QString& raw)
{
    return RawNames::find<ChatFailureKind>(kFailureKindNames, raw);
}

QString caseName(ChatMessageRole role) { return RawNames::nameOf(kChatMessageNames, role); }

std::optional<ChatMessageRole> chatMessageRoleFromCaseName(const QString& name)
{
    return RawNames::find<ChatMessageRole>(kChatMessageNames, name);
}

const std::array<ChatMessageRole, 10>& allChatMessageRoles()
{
    static constexpr auto cases = RawNames::allCases<ChatMessageRole, 10>();
    return cases;
}
