/*
 * Recognises a request to build the program itself by two fixed phrases, without state.
 */
#include "services/understanding/SelfImprovementLoop.h"

#include "services/foundation/KeywordMatch.h"

namespace SelfImprovementLoop {

bool looksLikeSandboxBuild(const QString& lower)
{
    return KeywordMatch::containsAny(lower, {"build duzive", "compile duzive"});
}

} // namespace SelfImprovementLoop
