#include "services/foundation/VaultRequestIntent.h"

#include "services/foundation/KeywordMatch.h"

namespace VaultRequestIntent {

using KeywordMatch::containsAll;
using KeywordMatch::containsAny;

bool looksLikeVaultListIntent(const QString& lower)
{
    return containsAny(lower, {"show vault", "list vault", "vault entries"});
}

bool looksLikeCredentialIntent(const QString& lower)
{
    if (containsAny(lower, {"save password", "store password", "vault ", "remember password", "password is ",
                            "password for "}))
        return true;
    if (containsAll(lower, {"password", "login"}) || containsAll(lower, {"here is ip", "password"}))
        return true;
    return lower.contains(QLatin1String("ssh to")) && containsAny(lower, {"password", "login"});
}

} // namespace VaultRequestIntent
