#include "services/understanding/ProjectTaskResolver.h"

#include "services/foundation/KeywordMatch.h"

namespace ProjectTaskResolver {

bool looksLikeRerun(const QString& lower)
{
    return KeywordMatch::containsAny(lower,
                                     {"run again", "run it again", "try again", "rebuild", "build again", "hit run again"});
}

} // namespace ProjectTaskResolver
